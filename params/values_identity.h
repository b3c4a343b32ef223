// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"
#include "params/parameter_snapshot.h"

#include <string>

namespace modalsynth {

// The values a parameter file gives the model, one line "[section] key=value"
// per key of the parameter table in its order, the report's identity
// ([Report]) left out, and a key that may be absent ([Design]) left out
// while it has its default: a real as the exact decimal of its stored 32-bit
// value, an integer in decimal, a choice by its name. Two files that differ
// only in line ends, comments, key order, [Report] or the spelling of a
// number (0.01, 1e-2) give the same text; any value that differs changes it.
std::string CanonicalValuesText(const ModelParameters& model);

// The SHA-256 of the canonical values of the snapshot as the reader takes
// them (ReadModelParameters, under the process's decimal separator): the
// identity of a variant by its values, not its bytes. Throws what reading
// throws.
std::string ValuesSha256(const ParameterSnapshot& snapshot);

}  // namespace modalsynth
