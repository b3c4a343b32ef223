// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"

#include <array>
#include <complex>

namespace modalsynth {

// The shape of the parameters' pole pattern.
PatternShape DesignShape(const ModelParameters& model);

// The modal coefficients for the degree of stability alfa: the plant closed by
// u = Ke*(1 - y - b1*y' - b2*y'') gets the characteristic polynomial
// a2*(s^3 + c2*w*s^2 + c1*w^2*s + w^3) of its pole pattern, w = alfa / sigma
// (the binomial pattern: all three poles at -alfa). Stores Ke, b2 and b1 into
// `out` in this order, so a fault in a later step leaves the earlier ones written.
void ComputeCoefficientsInto(const ModelParameters& model, float alfa, Coefficients& out);

// The three design poles for alfa: w times the roots of the pattern's shape.
std::array<std::complex<double>, 3> DesignPoles(const ModelParameters& model, float alfa);

}  // namespace modalsynth
