// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/shortest_text.h"

#include <charconv>

namespace modalsynth {

// Both overloads leave the choice of digits to std::to_chars, which ignores the locale; the
// longest double takes 24 characters, within the buffer's 32.
std::string ShortestText(double value)
{
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string ShortestText(float value)
{
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

}  // namespace modalsynth
