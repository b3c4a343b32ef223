// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/stored_designs.h"

#include <optional>
#include <string>

namespace modalsynth::formats {

// The stored designs as JSON text: {"stored_designs": [...]}.
std::string StoredDesignsJson(const analysis::StoredDesigns& designs);

// Replaces the designs by those of the JSON text; when the text does not fit,
// nothing changes and the reason is returned.
std::optional<std::string> ReadStoredDesignsJson(const std::string& text, analysis::StoredDesigns& designs);

}  // namespace modalsynth::formats
