// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <charconv>
#include <string>

namespace modalsynth::cli {

// A number for the CSV files: 9 significant digits, so a 32-bit value reads
// back exactly.
inline std::string CsvNumber(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
    return std::string(buffer, result.ptr);
}

}  // namespace modalsynth::cli
