// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "design_analysis.h"
#include "clipped_response.h"
#include "design_run.h"
#include "loop_margins.h"
#include "plant_spread.h"

#include <string>
#include <vector>

namespace modalsynth::analysis {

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
