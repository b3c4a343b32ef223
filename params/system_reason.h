// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace modalsynth {

// The system's reason for an errno value, in Russian whatever the locale
// (the system's own text for a value this table does not know): the same
// words in the command line's messages and the window's.
std::string SystemReason(int error);

}  // namespace modalsynth
