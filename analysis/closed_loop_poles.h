// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"

#include <complex>
#include <optional>
#include <vector>

namespace modalsynth::analysis {

struct Pole {
    double re, im;
    double damping;           // -re / |s|; 1 for s = 0 is undefined and given as 0
    double naturalFrequency;  // |s|
};

Pole DescribePole(std::complex<double> s);

// The roots of the polynomial with the given coefficients, highest power
// first (leading zeros are dropped), as the eigenvalues of its companion
// matrix, balanced first; sorted by real part, then imaginary part. Throws
// Exception (the tool's own, with a Russian reason) for a coefficient that is not finite or when the
// eigenvalue solver does not converge.
std::vector<std::complex<double>> PolynomialRoots(std::vector<double> coefficients);

// The closed loop with the two measurement lags, for the coefficients as the
// engine stores them: the roots of
//   (a2 s^3 + a1 s^2 + s)(part s + 1)^2 + Ku Ke (b2 s^2 + b1 s + 1) = 0,
// evaluated in double (degree 5; degree 3 when part = 0).
std::vector<std::complex<double>> TrueClosedLoopPoles(const ModelParameters& model, const Coefficients& coefficients);

// The smallest alfa > 0 (searched from 1e-3 up to 1e6) at which the true loop
// has a pole with Re >= 0, to four significant digits; nothing if none. The
// modal coefficients of the parameters' pole pattern enter in exact form (in
// double, w = alfa / sigma), not rounded to 32 bits: at very small alfa their
// rounding alone would decide. Depends on a2, a1, part and the pattern alone
// (c2 and c1 for the custom one); computed once for each set of them and kept.
std::optional<double> StabilityBoundary(const ModelParameters& model);

// The spectral radius of one Euler pass as a linear map of the run state
// (y, y1, y2, z1, z1d, z2, z2d, zPrev1, zPrev2, u); above 1 the simulation
// diverges whatever the true loop does. Nothing when part, dt or a2 is 0,
// or when the eigenvalues cannot be computed.
std::optional<double> EulerSpectralRadius(const ModelParameters& model, const Coefficients& coefficients);

}  // namespace modalsynth::analysis
