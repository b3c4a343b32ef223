// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/u0_limit.h"

#include "analysis/four_digits.h"
#include "model/coefficients.h"
#include "model/exceptions.h"
#include "model/step_response.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace modalsynth::analysis {
namespace {

// How many four-digit values below the bisection's lower end are run at most
// before the last swept alfa within the limit is taken instead.
constexpr int kMostStepsDown = 1000;

// The largest four-digit decimal not above `value` (> 0).
FourDigits FourDigitsDown(double value)
{
    const int exponent = static_cast<int>(std::floor(std::log10(value))) - 3;
    FourDigits down{std::clamp(static_cast<long>(std::floor(value / std::pow(10.0, exponent))), 1000L, 9999L), exponent};
    // The quotient may be one off either way; the decimals themselves decide.
    while (down.digits < 9999 && FourDigits{down.digits + 1, exponent}.Value() <= value)
        ++down.digits;
    while (down.Value() > value)
        down = down.Below();
    return down;
}

bool WithinLimit(const ModelParameters& model, float alfa, std::stop_token cancel)
{
    const std::optional<float> umax = SweepUmax(model, alfa, cancel);
    return umax && *umax <= model.u0;
}

}  // namespace

std::optional<float> SweepUmax(const ModelParameters& model, float alfa, std::stop_token cancel)
{
    try {
        Coefficients coefficients;
        ComputeCoefficientsInto(model, alfa, coefficients);
        ResponseResult result{};
        if (RunStepResponse(model, coefficients, result, cancel))
            return result.umax;
    } catch (const Exception&) {
    }
    return std::nullopt;
}

std::optional<U0Crossing> FindU0Crossing(const ModelParameters& model, const std::vector<float>& sweptAlfas,
                                         std::stop_token cancel)
{
    std::optional<float> within;
    for (float alfa : sweptAlfas) {
        const std::optional<float> umax = SweepUmax(model, alfa, cancel);
        if (!umax)
            return std::nullopt;
        if (*umax > model.u0)
            return within ? std::optional<U0Crossing>(U0Crossing{*within, alfa}) : std::nullopt;
        within = alfa;
    }
    return std::nullopt;
}

std::optional<U0Crossing> U0CrossingOfPoints(const std::vector<ChartPoint>& sweptUmax, float u0)
{
    for (std::size_t i = 0; i < sweptUmax.size(); ++i)
        if (sweptUmax[i].y > u0)
            return i > 0 ? std::optional<U0Crossing>(U0Crossing{static_cast<float>(sweptUmax[i - 1].x),
                                                                static_cast<float>(sweptUmax[i].x)})
                         : std::nullopt;
    return std::nullopt;
}

double U0LimitAlfa(const ModelParameters& model, const U0Crossing& crossing, std::stop_token cancel)
{
    // Bisection over 32-bit alfa values, as the simulation takes them, until
    // the bracket is narrower than the fifth significant digit.
    float low = crossing.lastWithin, high = crossing.firstBeyond;
    while (high - low > 1e-5 * std::fabs(high)) {
        const float middle = static_cast<float>((static_cast<double>(low) + high) / 2);
        if (middle <= low || middle >= high)
            break;
        (WithinLimit(model, middle, cancel) ? low : high) = middle;
    }
    if (!(low > 0))
        return low;  // no four-digit decimal to round to
    // The alfa a window opens is the 32-bit value of the decimal: that is the
    // one run; the last swept alfa within the limit needs no run again.
    FourDigits limit = FourDigitsDown(low);
    for (int step = 0; step < kMostStepsDown; ++step, limit = limit.Below()) {
        const auto alfa = static_cast<float>(limit.Value());
        if (alfa == crossing.lastWithin || WithinLimit(model, alfa, cancel))
            return limit.Value();
    }
    return crossing.lastWithin;
}

}  // namespace modalsynth::analysis
