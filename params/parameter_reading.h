#pragma once

#include "model_state.h"
#include "parameter_snapshot.h"

#include <filesystem>

namespace modalsynth {

// Reads the thirteen keys of the parameter text in the table's order into
// `model`, each as it is read, and derives dt = part / factor. Faults
// (EOverflow for a value beyond the float range, EZeroDivide or EInvalidOp
// for dt) end the read where they arise. Echoes nothing.
void ReadModelParameters(const ParameterSnapshot& snapshot, ModelParameters& model);

// The same, of the file read now, once (ReadParameterSnapshot).
void ReadModelParameters(const std::filesystem::path& file, ModelParameters& model);

}  // namespace modalsynth
