// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace modalsynth {

// The system's reason for an errno value, in Russian whatever the locale
// (the system's own text for a value this table does not know).
std::string SystemReason(int error);

// A path as a message shows it, on one line and as valid UTF-8: bytes that
// are not UTF-8 and control characters are written as \xNN; an empty path
// is shown as «».
std::string ShownPath(std::string_view path);

}  // namespace modalsynth
