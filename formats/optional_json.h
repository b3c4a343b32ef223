// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <nlohmann/json.hpp>

#include <optional>

namespace modalsynth::formats {

// A value that may not exist, as JSON: the number, or null.
template <typename T>
nlohmann::json OptionalJson(const std::optional<T>& value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace modalsynth::formats
