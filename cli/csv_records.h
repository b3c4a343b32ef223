// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace modalsynth::cli {

// The records of a CSV text: fields split at `separator`, a quoted field may
// hold separators, doubled quotes and line breaks; a CR before a line break
// is dropped.
std::vector<std::vector<std::string>> CsvRecords(const std::string& text, char separator);

}  // namespace modalsynth::cli
