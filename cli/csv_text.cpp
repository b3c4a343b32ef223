// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/csv_text.h"

namespace modalsynth::cli {
namespace {

// Writes a text as one CSV field and takes the added mark off again; both directions use this one
// set of first characters, so a change to it affects fields already written.
constexpr std::string_view kFormulaStarts = "=+-@\t\r'";

}  // namespace

std::string CsvText(std::string_view text, char separator)
{
    // The mark is added before quoting, so it ends up inside the quotes: with ",", =1,2 becomes
    // "'=1,2".
    std::string field = !text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos
                            ? "'" + std::string(text)
                            : std::string(text);
    if (field.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (const char c : field)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

std::string CsvTextValue(std::string_view field)
{
    // The second character must be in the set too, so 'abc, which CsvText never produces, stays
    // whole, while ''abc gives back 'abc. Quotes must already be removed.
    if (field.size() >= 2 && field.front() == '\'' && kFormulaStarts.find(field[1]) != std::string_view::npos)
        field.remove_prefix(1);
    return std::string(field);
}

}  // namespace modalsynth::cli
