// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/euler_check.h"

#include "analysis/closed_loop_poles.h"
#include "model/coefficients.h"
#include "model/exceptions.h"
#include "analysis/parallel_for.h"
#include "model/step_response.h"

#include <algorithm>

namespace modalsynth::analysis {
namespace {

// Below this many alfa values per thread, a thread costs more than it saves.
constexpr std::size_t kAlfasPerWorker = 64;

std::optional<double> RadiusAt(const ModelParameters& model, float alfa)
{
    try {
        Coefficients coefficients;
        ComputeCoefficientsInto(model, alfa, coefficients);
        return EulerSpectralRadius(model, coefficients);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// Whether the simulation with `factor` is stable at every given alfa.
bool StableWithFactor(ModelParameters model, std::int32_t factor, const std::vector<float>& alfas)
{
    model.factor = factor;
    model.dt = model.part / static_cast<float>(factor);
    for (float alfa : alfas) {
        const std::optional<double> radius = RadiusAt(model, alfa);
        if (radius && *radius > 1)
            return false;
    }
    return true;
}

}  // namespace

EulerCheck CheckEulerAlongSweep(const ModelParameters& model, const std::vector<float>& sweptAlfas,
                                std::stop_token cancel)
{
    EulerCheck check;
    // The radii are independent of each other: they are computed on every
    // core the process may use.
    const std::size_t count = sweptAlfas.size();
    check.radii.resize(count);
    const auto workers =
        static_cast<unsigned>(std::clamp<std::size_t>(count / kAlfasPerWorker, 1, AvailableCores()));
    ParallelFor(count, workers, [&](std::size_t i, unsigned) {
        if (cancel.stop_requested())
            throw RunCancelled{};
        check.radii[i] = RadiusAt(model, sweptAlfas[i]);
    });

    std::vector<float> divergent;
    for (std::size_t i = 0; i < count; ++i) {
        const float alfa = sweptAlfas[i];
        const std::optional<double>& radius = check.radii[i];
        if (!radius)
            continue;
        check.largestRadius = std::max(check.largestRadius, *radius);
        if (*radius > 1) {
            if (!check.divergenceAlfa)
                check.divergenceAlfa = alfa;
            divergent.push_back(alfa);
        }
    }
    if (divergent.empty() || model.factor <= 0)
        return check;
    // Doubling, then bisection, over the factors that help every divergent alfa.
    std::int32_t stable = model.factor;
    while (!StableWithFactor(model, stable, divergent)) {
        if (stable > (1 << 29))
            return check;
        stable *= 2;
    }
    std::int32_t unstable = stable / 2;
    while (stable - unstable > 1) {
        const std::int32_t middle = unstable + (stable - unstable) / 2;
        (StableWithFactor(model, middle, divergent) ? stable : unstable) = middle;
    }
    check.factorNeeded = stable;
    return check;
}

}  // namespace modalsynth::analysis
