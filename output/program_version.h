// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace modalsynth {

// The tool's version, as its build names it ("1.0").
std::string_view ProgramVersion();

}  // namespace modalsynth
