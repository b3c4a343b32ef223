// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace modalsynth {

// The shape the design gives its characteristic polynomial,
//   s^3 + c2*w*s^2 + c1*w^2*s + w^3,
// where w = alfa / sigma and sigma is the slowest real part of the shape's
// roots for w = 1, so that alfa stays the design's degree of stability.
enum class PoleForm : std::int32_t { Binomial, Butterworth, Itae, Bessel, Custom };

inline constexpr std::size_t kPoleFormCount = 5;

// The names the parameter file uses, in the order of PoleForm; the first is the default.
inline constexpr std::array<std::string_view, kPoleFormCount> kPoleFormKeys = {
    "binomial", "butterworth", "itae", "bessel", "custom"};

// The names shown to the user, in the order of PoleForm.
inline constexpr std::array<std::string_view, kPoleFormCount> kPoleFormNames = {
    "биномиальное", "Баттерворта", "ITAE", "Бесселя", "пользовательское"};

struct PatternShape {
    double c2;
    double c1;
};

// 15^(1/3) rounded to the nearest double: the Bessel pattern's scale. Written
// out because the C libraries' cbrt differ in its last bit (glibc rounds it
// down, musl to nearest); the value is the double d whose rounding interval
// [d - ulp/2, d + ulp/2] holds the cube root, found with exact integer cubes of
// the interval's ends (tests/model/pole_pattern_test.cpp repeats the check).
inline constexpr double kCubeRootOf15 = 0x1.3bacd6561ff5ep+1;

// The shape of a standard form; a custom one takes c2 and c1 as given.
PatternShape ShapeOf(PoleForm form, double customC2, double customC1);

// The least SlowestDecay a shape may have. Its roots' product is 1, so a
// smaller one puts a root this close to the imaginary axis relative to the
// others: w = alfa / sigma then grows past 100 alfa and Ke (w^3) past 10^6
// times the binomial design's, coefficients that mean nothing.
inline constexpr double kMinSlowestDecay = 0.01;

// Why s^3 + c2*s^2 + c1*s + 1 is not a stable shape (Hurwitz: c2 > 0, c1 > 0,
// c2*c1 > 1, all finite), or is one too close to the stability edge
// (SlowestDecay below kMinSlowestDecay); nothing when it is a usable one.
std::optional<std::string> UnstableShapeReason(double c2, double c1);

// The three roots of s^3 + c2*s^2 + c1*s + 1 (a stable shape), the real one
// first, then the pair (upper half-plane first). The binomial shape (3, 3)
// gives -1 three times exactly.
std::array<std::complex<double>, 3> ShapeRoots(PatternShape shape);

// Minus the largest real part of the shape's roots: 1 binomial, 0.5
// Butterworth, about 0.521 ITAE, about 0.746 Bessel.
double SlowestDecay(PatternShape shape);

}  // namespace modalsynth
