// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <string_view>

namespace modalsynth {

// The longest value text a lookup returns, in bytes.
inline constexpr std::size_t kMaxValueLength = 2047;

// Looks a key up in an INI file and returns its value text; empty when the file,
// the section or the key is missing or the value is empty.
//  - A UTF-8 byte-order mark at the start is skipped.
//  - "[name]" opens a section; the name ends at the first "]".
//  - "key=value" lines; a line starting with ";" is a comment.
//  - Section and key names match without regard to ASCII letter case; blanks
//    around names and values are ignored.
//  - A value enclosed in one matching pair of single or double quotes loses it.
//  - Of a repeated section, or of a repeated key within it, the first counts.
//  - Only the first kMaxValueLength bytes of a value are returned.
// The file is read anew at every call, as a stream in bounded memory, so a file
// of any size or content is safe.
std::string LookupIniValue(const std::filesystem::path& file, std::string_view section,
                           std::string_view key);

// The same lookup on INI text read from a stream.
std::string LookupIniValue(std::istream& text, std::string_view section, std::string_view key);

// A value as the lookup returns it, and whether the file's value was longer
// than kMaxValueLength bytes, so that the text is only its beginning.
struct IniValue {
    std::string text;
    bool cut = false;
};

// The same lookup on INI text held in memory (a command's snapshot of the file).
IniValue FindIniValue(std::string_view text, std::string_view section, std::string_view key);

}  // namespace modalsynth
