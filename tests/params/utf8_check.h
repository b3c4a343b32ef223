// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

namespace modalsynth::test {

// The code points of UTF-8 text as the C library's converter decodes it;
// nothing when it is not valid UTF-8.
inline std::optional<std::vector<char32_t>> DecodeUtf8(const std::string& text)
{
    const iconv_t converter = ::iconv_open("UTF-32LE", "UTF-8");
    std::vector<char32_t> points(text.size() + 1);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = reinterpret_cast<char*>(points.data());
    std::size_t outLeft = points.size() * sizeof(char32_t);
    const std::size_t result = ::iconv(converter, &in, &inLeft, &out, &outLeft);
    ::iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    points.resize(points.size() - outLeft / sizeof(char32_t));
    return points;
}

// Valid UTF-8 without control characters (C0, DEL, C1, U+2028, U+2029):
// text that shows as one line.
inline bool IsOneLineOfUtf8(const std::string& text)
{
    const std::optional<std::vector<char32_t>> points = DecodeUtf8(text);
    if (!points)
        return false;
    for (const char32_t point : *points)
        if (point < 0x20 || point == 0x7F || (point >= 0x80 && point < 0xA0) || point == 0x2028 || point == 0x2029)
            return false;
    return true;
}

}  // namespace modalsynth::test
