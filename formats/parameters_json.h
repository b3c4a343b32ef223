// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"
#include "params/parameter_snapshot.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

namespace modalsynth::formats {

// The file a command's parameters came from: the snapshot's file, or nothing
// when no such file exists (every key then took its default).
std::optional<std::filesystem::path> FileRead(const ParameterSnapshot& snapshot);

// The keys `parameters` (every key of the parameter table but [Design], with the value as
// read; a 32-bit value as the shortest number that reads back to it, 0.02
// rather than 0.019999999552965164) and `parameter_file` (the path read, its bytes that are not UTF-8
// shown as \xNN as in the messages, or null), and with a pole pattern other than the binomial one `design` (the
// [Design] keys: form, c2, c1), so that a saved JSON can be reproduced.
nlohmann::json ParametersJson(const ModelParameters& model, const std::optional<std::filesystem::path>& file);

}  // namespace modalsynth::formats
