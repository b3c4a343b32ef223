// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/csv_records.h"

namespace modalsynth::cli {

// Splits the text in one pass with a single flag for being inside quotes, where separators and
// line breaks are plain characters: with ";", the line a;"b;""c" gives the fields a and b;"c.
std::vector<std::vector<std::string>> CsvRecords(const std::string& text, char separator)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"')
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            record.push_back(std::move(field));
            // A moved-from string has no guaranteed content, so it is cleared before the next
            // field is gathered.
            field.clear();
        } else if (c == '\n') {
            if (!field.empty() && field.back() == '\r')
                field.pop_back();
            // The line break also ends the last field, so an empty line gives a record of one
            // empty field.
            record.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(record));
            record.clear();
        } else {
            field += c;
        }
    }
    // Keeps a last record that has no line break after it. A text ending in a line break leaves
    // both empty here, so no extra record appears.
    if (!field.empty() || !record.empty()) {
        record.push_back(std::move(field));
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace modalsynth::cli
