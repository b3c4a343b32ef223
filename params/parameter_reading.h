// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"
#include "params/parameter_snapshot.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace modalsynth {

// Reads the keys of the parameter text in the table's order into
// `model`, each as it is read (c2 and c1 only for form=custom, else their
// defaults) (a custom pole pattern whose shape is not stable
// takes the default form), and derives dt = part / factor. Faults
// (EOverflow for a value beyond the float range, EZeroDivide or EInvalidOp
// for dt) end the read where they arise. Echoes nothing.
void ReadModelParameters(const ParameterSnapshot& snapshot, ModelParameters& model);

// Why the text's custom pole pattern is not taken (its shape is not stable,
// with c2 and c1 as read); nothing when the form is not custom or its shape is
// stable. The reader then takes the default form. Never throws: a c2 or c1
// beyond the float range (which the reader refuses) counts as not finite.
std::optional<std::string> CustomShapeProblem(const ParameterSnapshot& snapshot, std::string_view separator);

// The first value that ReadModelParameters reads and that is beyond the float
// range (its read ends with EOverflow there), as one line naming the key, its
// text and the file; nothing when every value read fits.
std::optional<std::string> BeyondFloatProblem(const ParameterSnapshot& snapshot, std::string_view separator);

// The same, of the file read now, once (ReadParameterSnapshot).
void ReadModelParameters(const std::filesystem::path& file, ModelParameters& model);

}  // namespace modalsynth
