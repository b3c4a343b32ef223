// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace modalsynth::report {

// A word or a number of a report's text, with where it stands, so that two
// texts of a report can be compared number by number.
struct TextToken {
    std::string text;
    bool number = false;
    // The heading of its section, and in a table the table's caption and the
    // row's first cell; empty for a plain text.
    std::string where;
};

// The tokens of a report's HTML from its first numbered section (<h2>) on:
// the title block before it (date, paths, hashes), the charts' texts (<svg>)
// and the attachments' list are left out. Texts joined by formula tags
// (<i>, <sub>, <sup>) run on without a space.
std::vector<TextToken> HtmlTokens(std::string_view html);

// The tokens of plain text, e.g. of a PDF's text, with no `where`.
std::vector<TextToken> PlainTokens(std::string_view text);

}  // namespace modalsynth::report
