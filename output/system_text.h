// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "params/system_reason.h"

#include <string>
#include <string_view>

namespace modalsynth {

using modalsynth::SystemReason;

// A path as a message shows it, on one line and as valid UTF-8: bytes that
// are not UTF-8 and control characters are written as \xNN; an empty path
// is shown as «».
std::string ShownPath(std::string_view path);

}  // namespace modalsynth
