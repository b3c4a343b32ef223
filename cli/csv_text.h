// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace modalsynth::cli {

// A text field of a CSV file with the separator `separator`: quoted when it
// holds the separator, a quote or a line break. A spreadsheet program reads a
// field that starts with "=", "+", "-", "@", a tab or a CR as a formula, so
// such a text (a student's name, a file name of a hand-in) gets a "'" in
// front, which those programs show as plain text; a text starting with "'"
// gets one too, so that `CsvTextValue` can always take it off.
std::string CsvText(std::string_view text, char separator);

// A field's text as `CsvText` was given it (the leading "'" it adds taken off).
std::string CsvTextValue(std::string_view field);

}  // namespace modalsynth::cli
