// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// The line syntax of the parameter file, shared by the lookup and the updater
// so that both find the same section and the same key.
namespace modalsynth::ini {

// Longer section and key names than this can't match ours; such lines are skipped.
inline constexpr std::size_t kMaxNameLength = 256;

// A UTF-8 byte-order mark, which editors on Windows put at a file's start. It
// is not content: every reader of the file starts after it.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the text's content starts: after its byte-order mark, if any.
inline std::size_t ContentStart(std::string_view text) { return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0; }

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

struct LineSpan {
    std::size_t begin;  // first byte of the line
    std::size_t end;    // first byte of its line break (or the end of the text)
    std::size_t next;   // first byte of the next line
};

// The lines of the text, from its content's start; "\r\n", "\n" and "\r"
// each end a line.
inline std::vector<LineSpan> SplitLines(std::string_view text)
{
    std::vector<LineSpan> lines;
    std::size_t begin = ContentStart(text);
    while (begin < text.size()) {
        std::size_t end = begin;
        while (end < text.size() && !IsLineEnd(text[end]))
            ++end;
        std::size_t next = end;
        if (next < text.size())
            next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        lines.push_back({begin, end, next});
        begin = next;
    }
    return lines;
}

}  // namespace modalsynth::ini
