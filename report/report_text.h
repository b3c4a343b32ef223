// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/design_analysis.h"
#include "analysis/clipped_response.h"
#include "analysis/design_run.h"
#include "analysis/loop_margins.h"
#include "analysis/plant_spread.h"

#include <optional>
#include <string>
#include <vector>

namespace modalsynth::analysis {

// A value with `decimals` decimals as the log writes it ("." and no minus
// sign on a value that rounds to zero), or `missing` when it does not exist.
std::string FixedText(const std::optional<double>& value, int decimals, const std::string& missing = "нет");

// The report of one design as readable Russian lines, with units: the
// coefficients, how the run ended, the metrics, the poles, the stability
// boundary and the check of the simulation.
std::vector<std::string> ReportLines(const DesignReport& report);

// How a run ended and its metrics, as in the report.
std::vector<std::string> RunLines(const RunRecord& run);

// The selected margins of the loop broken at the plant input and Ms.
std::vector<std::string> MarginLines(const LoopMargins& margins);

// The clipped run: the limit, the first clip, the run and whether it settled.
std::vector<std::string> ClippedLines(const ClippedReport& report);

// The spread: its plants, the stable share and the worst values with their plants.
std::vector<std::string> SpreadLines(const SpreadReport& report);

}  // namespace modalsynth::analysis
