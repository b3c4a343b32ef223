// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/sweep_checks.h"

#include "params/shortest_text.h"
#include "analysis/swept_alfas.h"

#include <cmath>
#include <functional>

namespace modalsynth::analysis {

namespace {

// Joins the Euler-step check and the u0 limit of a sweep into one result and words it as two
// lines. Both CheckSweep overloads go through CheckSweepWith and differ only in how the crossing
// is found: by running the model, or from umax points already at hand. The limit alfa is refined
// from the crossing, so it can be set only when the crossing is.
SweepChecks CheckSweepWith(const ModelParameters& model,
                           const std::function<std::optional<U0Crossing>(const std::vector<float>&)>& findCrossing,
                           std::stop_token cancel)
{
    SweepChecks checks;
    checks.sweptAlfas = SweptAlfas(model);
    checks.euler = CheckEulerAlongSweep(model, checks.sweptAlfas, cancel);
    checks.u0Crossing = findCrossing(checks.sweptAlfas);
    if (checks.u0Crossing)
        checks.u0LimitAlfa = U0LimitAlfa(model, *checks.u0Crossing, cancel);
    return checks;
}

}  // namespace

SweepChecks CheckSweep(const ModelParameters& model, std::stop_token cancel)
{
    return CheckSweepWith(
        model, [&](const std::vector<float>& alfas) { return FindU0Crossing(model, alfas, cancel); }, cancel);
}

SweepChecks CheckSweep(const ModelParameters& model, const std::vector<ChartPoint>& sweptUmax, std::stop_token cancel)
{
    return CheckSweepWith(
        model, [&](const std::vector<float>&) { return U0CrossingOfPoints(sweptUmax, model.u0); }, cancel);
}

std::string U0LimitLine(const SweepChecks& checks)
{
    if (!checks.u0LimitAlfa)
        return "umax = u0: перебор не пересекает u0";
    // Reading u0Crossing unchecked relies on CheckSweepWith, which sets u0LimitAlfa only after
    // finding a crossing.
    return "umax = u0 при alfa = " + ShortestText(*checks.u0LimitAlfa) +
           "; наибольшая допустимая из перебора: " + ShortestText(checks.u0Crossing->lastWithin);
}

std::string EulerLine(const SweepChecks& checks, const ModelParameters& model)
{
    const EulerCheck& euler = checks.euler;
    // With no divergent alfa, an empty sweep or a radius still at 0 counts as a check that did not
    // take place, so the line does not claim stability.
    if (!euler.divergenceAlfa)
        return checks.sweptAlfas.empty() || euler.largestRadius == 0
                   ? "Моделирование: проверка шага Эйлера не выполнена"
                   : "Моделирование устойчиво на всем переборе (спектральный радиус шага Эйлера до " +
                         ShortestText(std::round(euler.largestRadius * 1e5) / 1e5) + ")";
    // The radius is rounded to five decimals before it is turned into text, so 1.0234567 shows as
    // 1.02346.
    std::string line = "Моделирование (не контур) расходится с alfa = " + ShortestText(*euler.divergenceAlfa) +
                       ": спектральный радиус шага Эйлера до " +
                       ShortestText(std::round(euler.largestRadius * 1e5) / 1e5);
    if (euler.factorNeeded)
        line += "; нужен factor ≥ " + std::to_string(*euler.factorNeeded) + " (сейчас " + std::to_string(model.factor) + ")";
    return line;
}

}  // namespace modalsynth::analysis
