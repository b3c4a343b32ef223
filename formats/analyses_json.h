// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/clipped_response.h"
#include "analysis/loop_margins.h"
#include "analysis/plant_spread.h"

#include <nlohmann/json.hpp>

namespace modalsynth::formats {

// The objects of the keys `margins`, `saturated` and `spread` of a design's JSON.
nlohmann::json MarginsJson(const analysis::LoopMargins& margins);
nlohmann::json SaturatedJson(const analysis::ClippedReport& report);
nlohmann::json SpreadJson(const analysis::SpreadReport& report);

}  // namespace modalsynth::formats
