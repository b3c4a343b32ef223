// The sweep checks: the exact u0 limit of the shipped file (the sweep's runs
// up to the crossing, then the bisection) and the Euler check along a sweep
// of 10^4 alfa values.
#include "euler_check.h"
#include "swept_alfas.h"
#include "u0_limit.h"

#include <benchmark/benchmark.h>

namespace {

using namespace modalsynth;
using namespace modalsynth::analysis;

// The shipped parameter file.
ModelParameters Shipped()
{
    ModelParameters model;
    model.x1 = 1;
    model.f0 = 0.5f;
    model.Ku = 2;
    model.Kf = 1;
    model.part = 0.01f;
    model.u0 = 10;
    model.a2 = 0.01f;
    model.a1 = 0.2f;
    model.alfa1 = 5;
    model.alfa2 = 15;
    model.alfastep = 0.5f;
    model.factor = 10;
    model.tfinite = 5;
    model.dt = model.part / static_cast<float>(model.factor);
    return model;
}

void BM_u0_limit_shipped(benchmark::State& state)
{
    const ModelParameters model = Shipped();
    const std::vector<float> alfas = SweptAlfas(model);
    for (auto _ : state) {
        const std::optional<U0Crossing> crossing = FindU0Crossing(model, alfas);
        benchmark::DoNotOptimize(crossing ? U0LimitAlfa(model, *crossing) : 0.0);
    }
}

void BM_euler_check_10k(benchmark::State& state)
{
    ModelParameters model = Shipped();
    model.alfastep = 0.001f;  // 10^4 swept alfa values
    const std::vector<float> alfas = SweptAlfas(model);
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckEulerAlongSweep(model, alfas));
    state.counters["alfas"] = static_cast<double>(alfas.size());
}

BENCHMARK(BM_u0_limit_shipped)->Unit(benchmark::kMillisecond)->UseRealTime();
// Process CPU time: the check runs on one thread per core.
BENCHMARK(BM_euler_check_10k)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
