// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/provided_runs.h"

#include <memory>

namespace modalsynth::cli {

// Runs of the next sweep computed outside this command line: the browser
// page runs the command line in one of its workers, computes the sweep's runs
// in all of them and hands them over here before the command starts.
void HandOverRuns(std::shared_ptr<const ProvidedRuns> runs);

// The runs handed over, once: the command after gets none.
std::shared_ptr<const ProvidedRuns> TakeHandedOverRuns();

}  // namespace modalsynth::cli
