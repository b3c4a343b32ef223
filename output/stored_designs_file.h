// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/stored_designs.h"

#include <filesystem>
#include <optional>
#include <string>

namespace modalsynth {

// Writes the designs' JSON to the file atomically. Throws FileError.
void SaveStoredDesigns(const analysis::StoredDesigns& designs, const std::filesystem::path& file);

// Replaces the designs by those of the file; when the file cannot be read or
// does not fit, nothing changes and the reason is returned.
std::optional<std::string> LoadStoredDesigns(const std::filesystem::path& file, analysis::StoredDesigns& designs);

}  // namespace modalsynth
