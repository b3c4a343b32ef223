#include "u0_limit.h"

#include "coefficients.h"
#include "exceptions.h"
#include "step_response.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace modalsynth::analysis {
namespace {

// The double nearest to the value's four-significant-digit decimal, so that
// it prints as "8.434".
double FourSignificantDigits(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return std::strtod(text, nullptr);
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

double U0LimitAlfa(const ModelParameters& model, const U0Crossing& crossing, std::stop_token cancel)
{
    // Bisection over 32-bit alfa values, as the simulation takes them, until
    // the bracket is narrower than the fifth significant digit.
    float low = crossing.lastWithin, high = crossing.firstBeyond;
    while (high - low > 1e-5 * std::fabs(high)) {
        const float middle = static_cast<float>((static_cast<double>(low) + high) / 2);
        if (middle <= low || middle >= high)
            break;
        const std::optional<float> umax = SweepUmax(model, middle, cancel);
        (umax && *umax <= model.u0 ? low : high) = middle;
    }
    return FourSignificantDigits((static_cast<double>(low) + high) / 2);
}

}  // namespace modalsynth::analysis
