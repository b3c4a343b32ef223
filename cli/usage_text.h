// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace modalsynth::cli {

// The command line's usage and help, in Russian under a Russian language of
// messages (RussianMessages), in English otherwise.
std::string_view UsageText();

}  // namespace modalsynth::cli
