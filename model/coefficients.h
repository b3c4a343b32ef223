#pragma once

#include "model_state.h"

namespace modalsynth {

// The modal coefficients for the degree of stability alfa: all three poles of
// the plant closed by u = Ke*(1 - y - b1*y' - b2*y'') at -alfa. Stores Ke, b2
// and b1 into `out` in this order, so a fault in a later step leaves the
// earlier ones written.
void ComputeCoefficientsInto(const ModelParameters& model, float alfa, Coefficients& out);

}  // namespace modalsynth
