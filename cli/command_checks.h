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
// With --strict: anything the command does not take from the file
// (ValuesNotFromFile) is an error (status 2). Each item has its line on
// standard error (an unread value's is its warning, already written), and
// the error names them all, one line for each kind: keys without a value,
// lines skipped, values not read. Each line starts with `linePrefix`, as the
// command's warnings do.
void RefuseValuesNotFromFile(const ParameterSnapshot& snapshot, const std::string& linePrefix = "");

void StopOnParameterFault(const ModelParameters& model, float firstAlfa, const std::filesystem::path& file);

}  // namespace modalsynth::cli
