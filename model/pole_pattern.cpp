// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/pole_pattern.h"

#include "model/float_ops.h"

#include <algorithm>
#include <cmath>

namespace modalsynth {

PatternShape ShapeOf(PoleForm form, double customC2, double customC1)
{
    switch (form) {
    case PoleForm::Binomial: return {3, 3};
    case PoleForm::Butterworth: return {2, 2};
    case PoleForm::Itae: return {1.75, 2.15};
    case PoleForm::Bessel: {
        // s^3 + 6s^2 + 15s + 15 scaled to a constant term of 1: s = 15^(1/3) p.
        return {6 / kCubeRootOf15, 15 / (kCubeRootOf15 * kCubeRootOf15)};
    }
    case PoleForm::Custom: break;
    }
    return {customC2, customC1};
}

std::optional<std::string> UnstableShapeReason(double c2, double c1)
{
    if (!std::isfinite(c2) || !std::isfinite(c1))
        return "c2 и c1 должны быть конечными числами";
    if (c2 <= 0)
        return "форма неустойчива: нужно c2 > 0";
    if (c1 <= 0)
        return "форма неустойчива: нужно c1 > 0";
    if (c2 * c1 <= 1)
        return "форма неустойчива: нужно c2·c1 > 1";
    if (SlowestDecay({c2, c1}) < kMinSlowestDecay)
        return "форма слишком близка к границе устойчивости: у медленнейшего корня |Re| < 0.01";
    return std::nullopt;
}

std::array<std::complex<double>, 3> ShapeRoots(PatternShape shape)
{
    if (shape.c2 == 3 && shape.c1 == 3)
        return {{{-1, 0}, {-1, 0}, {-1, 0}}};
    using L = Ext;
    const L c2 = shape.c2, c1 = shape.c1;
    const auto value = [&](L s) { return ((s + c2) * s + c1) * s + 1; };
    // The polynomial is 1 at 0 and negative below minus its Cauchy bound, so
    // a real root lies between; bisection finds it to the last bit.
    L low = -(1 + std::max({c2, c1, L{1}})), high = 0;
    for (int i = 0; i < 200 && low < high; ++i) {
        const L middle = (low + high) / 2;
        if (middle == low || middle == high)
            break;
        (value(middle) < 0 ? low : high) = middle;
    }
    const L real = (low + high) / 2;
    // The other two: s^2 + p s + q with p = c2 + real, q = -1 / real.
    const L p = c2 + real, q = -1 / real;
    const L discriminant = p * p - 4 * q;
    std::array<std::complex<double>, 3> roots;
    roots[0] = {static_cast<double>(real), 0};
    if (discriminant < 0) {
        const double im = static_cast<double>(Sqrt(-discriminant) / 2);
        roots[1] = {static_cast<double>(-p / 2), im};
        roots[2] = {static_cast<double>(-p / 2), -im};
    } else {
        // The root of larger magnitude first, the other from the product q.
        const L big = -(p + CopySign(Sqrt(discriminant), p)) / 2;
        roots[1] = {static_cast<double>(big), 0};
        roots[2] = {static_cast<double>(big == 0 ? 0 : q / big), 0};
    }
    return roots;
}

double SlowestDecay(PatternShape shape)
{
    const std::array<std::complex<double>, 3> roots = ShapeRoots(shape);
    double largest = roots[0].real();
    for (const std::complex<double>& root : roots)
        largest = std::max(largest, root.real());
    return -largest;
}

}  // namespace modalsynth
