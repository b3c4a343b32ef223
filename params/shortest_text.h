// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace modalsynth {

// A number as the shortest text that reads back to the same value of its
// type ("8.43"; a 32-bit 12.008 is "12.008", not "12.008000373840332").
std::string ShortestText(double value);
std::string ShortestText(float value);

}  // namespace modalsynth
