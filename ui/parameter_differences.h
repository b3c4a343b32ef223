// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"

#include <QString>

// "Ku 2 → 3, u0 10 → 7": the parameters whose values as the user sees them
// differ, in the parameter table's order; empty when none does.
QString ParameterDifferences(const modalsynth::ModelParameters& before, const modalsynth::ModelParameters& after);
