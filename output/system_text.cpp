// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/system_text.h"

#include <cstdio>

namespace modalsynth {

std::string ShownPath(std::string_view path)
{
    if (path.empty())
        return "«»";
    std::string shown;
    auto escape = [&shown](unsigned char byte) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        shown += hex;
    };
    for (std::size_t i = 0; i < path.size();) {
        const auto byte = static_cast<unsigned char>(path[i]);
        // The length of a well-formed UTF-8 sequence that starts here, or 0.
        std::size_t length = byte < 0x80 ? 1 : byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3
                                           : byte >= 0xF0 && byte <= 0xF4   ? 4
                                                                            : 0;
        if (length > path.size() - i)
            length = 0;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(path[i + k]) & 0xC0) != 0x80)
                length = 0;
        if (length >= 3) {
            const auto second = static_cast<unsigned char>(path[i + 1]);
            // No overlong forms, no surrogates, nothing above U+10FFFF.
            if ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second > 0x9F) ||
                (byte == 0xF0 && second < 0x90) || (byte == 0xF4 && second > 0x8F))
                length = 0;
        }
        if (length == 0 || (length == 1 && (byte < 0x20 || byte == 0x7F))) {
            escape(byte);
            ++i;
            continue;
        }
        shown.append(path.substr(i, length));
        i += length;
    }
    return shown;
}

}  // namespace modalsynth
