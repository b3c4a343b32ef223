// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep checks: the exact u0 limit of the shipped file (the sweep's runs
// up to the crossing, then the bisection) and the Euler check along a sweep
// of 10^4 alfa values; both checks after a sweep of 2,300 alfa values with
// tfinite = 50, from the sweep's umax points and without them.
#include "bench/bench_models.h"
#include "analysis/euler_check.h"
#include "analysis/sweep_checks.h"
#include "analysis/swept_alfas.h"
#include "analysis/u0_limit.h"

#include <benchmark/benchmark.h>

namespace {

using namespace modalsynth;
using namespace modalsynth::analysis;
using modalsynth::bench::ShippedModel;

void BM_u0_limit_shipped(benchmark::State& state)
{
    const ModelParameters model = ShippedModel();
    const std::vector<float> alfas = SweptAlfas(model);
    for (auto _ : state) {
        const std::optional<U0Crossing> crossing = FindU0Crossing(model, alfas);
        benchmark::DoNotOptimize(crossing ? U0LimitAlfa(model, *crossing) : 0.0);
    }
}

void BM_euler_check_10k(benchmark::State& state)
{
    ModelParameters model = ShippedModel();
    model.alfastep = 0.001f;  // 10^4 swept alfa values
    const std::vector<float> alfas = SweptAlfas(model);
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckEulerAlongSweep(model, alfas));
    state.counters["alfas"] = static_cast<double>(alfas.size());
}

// The shipped file with alfa from 5 to 15 in steps of 1/230 (2,300 values)
// and tfinite = 50: the crossing at 13 lies 1,840 runs of 50,000 passes in.
ModelParameters LongSweep()
{
    ModelParameters model = ShippedModel();
    model.alfastep = 1.0f / 230;
    model.tfinite = 50;
    return model;
}

// The umax points the sweep plotted, computed once.
const std::vector<ChartPoint>& LongSweepPoints()
{
    static const std::vector<ChartPoint> points = [] {
        const ModelParameters model = LongSweep();
        std::vector<ChartPoint> computed;
        for (float alfa : SweptAlfas(model)) {
            const std::optional<float> umax = SweepUmax(model, alfa);
            if (!umax)
                break;
            computed.push_back({alfa, *umax, 0});
        }
        return computed;
    }();
    return points;
}

void BM_checks_from_points(benchmark::State& state)
{
    const ModelParameters model = LongSweep();
    const std::vector<ChartPoint>& points = LongSweepPoints();
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckSweep(model, points));
}

void BM_checks_without_points(benchmark::State& state)
{
    const ModelParameters model = LongSweep();
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckSweep(model));
}

BENCHMARK(BM_u0_limit_shipped)->Unit(benchmark::kMillisecond)->UseRealTime();
// Process CPU time: the check runs on one thread per core.
BENCHMARK(BM_euler_check_10k)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_checks_from_points)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_checks_without_points)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
