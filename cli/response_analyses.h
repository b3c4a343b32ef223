// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/cli_options.h"
#include "analysis/clipped_response.h"
#include "analysis/design_analysis.h"
#include "analysis/loop_margins.h"
#include "analysis/plant_spread.h"
#include "engine/engine_interfaces.h"
#include "output/output_file.h"

#include <nlohmann/json.hpp>

namespace modalsynth::cli {

// What the response command adds to the report of `report`'s design: the
// margins always, the clipped loop (its rows to `clippedRows` when given)
// and the spread of the plant when the options ask. Prints their lines to
// `log`, writes the envelope CSV (when given), and returns the JSON keys `margins`,
// `saturated` and `spread`.
nlohmann::json RunResponseAnalyses(const CliOptions& options, const ModelParameters& model,
                                   const analysis::DesignReport& report, LogSink& log,
                                   analysis::TrajectorySink* clippedRows, OutputFile* envelopeCsv);

}  // namespace modalsynth::cli
