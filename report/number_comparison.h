// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/report_tokens.h"

#include <cstddef>
#include <string>
#include <vector>

namespace modalsynth::report {

// A number the report shows other than expected; `shown` is empty when the
// report lacks it.
struct NumberMismatch {
    std::string where;
    std::string shown;
    std::string expected;
};

struct NumberComparison {
    std::size_t compared = 0;  // the expected numbers
    std::vector<NumberMismatch> mismatches;
};

// Compares the numbers a report shows with the expected tokens, whatever
// their source (e.g. the same report computed again). The texts are aligned
// word by word from where the expected one starts in the shown one; what the
// shown text has in addition (a chart's labels, page numbers, a table's
// header repeated on the next page) is passed over, words that differ are
// not counted, and each expected number must stand as it is where the
// alignment puts it, or, with a `reorderWindow`, as one of the shown numbers
// left unpaired within that many tokens of that place: a text read off a
// page line by line has a table cell's second line after the row's other
// cells.
NumberComparison CompareNumbers(const std::vector<TextToken>& shown, const std::vector<TextToken>& expected,
                                std::size_t reorderWindow = 0);

}  // namespace modalsynth::report
