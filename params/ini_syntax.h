// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

// The line syntax of the parameter file, shared by the lookup and the updater
// so that both find the same section and the same key.
namespace modalsynth::ini {

// Longer section and key names than this can't match ours; such lines are skipped.
inline constexpr std::size_t kMaxNameLength = 256;

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsLineEnd(int c) { return c == '\n' || c == '\r'; }

inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Section and key names match without regard to ASCII letter case.
inline bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

inline std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// What a line is. `text` is the line without its line break.
struct Line {
    enum class Kind { Other, Header, Key } kind = Kind::Other;
    std::string_view name;     // a header's section name (only when it has "]"), or a key's name
    bool closedHeader = false; // a header with "]": it opens a section
    std::size_t valueStart = 0;  // for a key: where its value starts in `text`
};

inline Line Classify(std::string_view line)
{
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';')
        return {};
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return {Line::Kind::Header, {}, false, 0};
        return {Line::Kind::Header, Trim(text.substr(1, close - 1)), true, 0};
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals > kMaxNameLength)
        return {};
    return {Line::Kind::Key, Trim(text.substr(0, equals)), false,
            static_cast<std::size_t>(text.data() - line.data()) + equals + 1};
}

}  // namespace modalsynth::ini
