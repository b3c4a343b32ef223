// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "params/parameter_table.h"

#include <string>

namespace modalsynth {

// A parameter's value as read, as the user sees it: a real as the shortest
// text of its 32-bit value, an integer in decimal, a choice by its key name;
// a text (the report's identity, not in the model) is empty.
std::string ParameterValueText(const ParameterSpec& spec, const ModelParameters& model);

}  // namespace modalsynth
