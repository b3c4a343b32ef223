// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/plant_input_loop.h"

namespace modalsynth::analysis {

// Forms the loop's transfer function as two coefficient lists and hands them to the margin
// computation. The numerator is the scaled controller polynomial, the denominator a product of the
// plant and lag polynomials.
LoopTransfer PlantInputLoop(const ModelParameters& model, const Coefficients& coefficients)
{
    const double gain = static_cast<double>(model.Ku) * coefficients.Ke;
    const double a2 = model.a2, a1 = model.a1, part = model.part;
    // s (a2 s^2 + a1 s + 1) times (part^2 s^2 + 2 part s + 1).
    const double plant[] = {a2, a1, 1, 0}, lags[] = {part * part, 2 * part, 1};
    LoopTransfer loop{{gain * coefficients.b2, gain * coefficients.b1, gain}, std::vector<double>(6, 0.0)};
    // Convolution: slot i + j collects the power 5 - i - j. Slot 5 receives only 0 * 1, so the
    // constant term is 0, which is the pole at s = 0.
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            loop.denominator[i + j] += plant[i] * lags[j];
    return loop;
}

LoopMargins DesignMargins(const ModelParameters& model, const Coefficients& coefficients)
{
    const LoopTransfer loop = PlantInputLoop(model, coefficients);
    return ComputeLoopMargins(loop.numerator, loop.denominator);
}

}  // namespace modalsynth::analysis
