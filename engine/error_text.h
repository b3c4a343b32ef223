// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace modalsynth {

// The text of the error box for an exception's message: the message, with a
// "." added when it is not empty and its last character sorts after "." (so
// letters, digits, "?" and ":" get one; ".", "!", ")" and a blank do not).
std::string ErrorBoxText(const std::string& message);

}  // namespace modalsynth
