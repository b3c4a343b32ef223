// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"
#include "params/parameter_snapshot.h"

#include <filesystem>
#include <string>

namespace modalsynth::cli {

// Standard error warns when tfinite is not above 0: no run simulates a step
// then, and every e is 0 without meaning anything.
void WarnAboutRunLength(const ModelParameters& model);

// An alfa of response or report must be above 0, as the window asks: else
// one line on standard error and false (the command ends with status 1).
bool AcceptDesignAlfa(float alfa, const std::string& typed);

// For a command none of whose alfa values gave a result: when the
// coefficients of the first one fault (the parameters make them
// incomputable, as the sweep stops on them), one line on standard error
// names the fault, the plant's values and the parameter file, and the fault is thrown (status 2).
// Returns when they compute (the results failed for another reason).
// With --strict: a value of the text that is present but not read (its
// warning already on standard error) is an error naming every such key
// (status 2).
void RefuseUnreadValues(const ParameterSnapshot& snapshot);

void StopOnParameterFault(const ModelParameters& model, float firstAlfa, const std::filesystem::path& file);

}  // namespace modalsynth::cli
