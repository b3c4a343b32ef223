// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace modalsynth {

// Bytes made safe to show on one line of UTF-8 text: valid UTF-8 characters
// stay as they are; a byte that is not part of one, and every byte of a
// control character (C0, DEL, C1, and the line and paragraph separators
// U+2028, U+2029), is written as \xHH.
std::string EscapedText(std::string_view bytes);

// The same, of at most the first `limit` bytes (cut before a character that
// would cross the limit), with "…" appended when something was left out.
std::string EscapedText(std::string_view bytes, std::size_t limit);

}  // namespace modalsynth
