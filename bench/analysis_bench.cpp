// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the analyses beyond the synthesis: the margins of one design and
// along alfa, the clipped pass against the linear one, and the spread of the
// shipped plant. Prints the clipped / linear ratio after the table.
#include "bench/bench_models.h"
#include "bench/bench_ratios.h"
#include "analysis/clipped_response.h"
#include "model/coefficients.h"
#include "model/float_ops.h"
#include "analysis/margins_along_alfa.h"
#include "analysis/swept_alfas.h"
#include "analysis/plant_input_loop.h"
#include "analysis/plant_spread.h"
#include "model/step_response_passes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

using namespace modalsynth;
using namespace modalsynth::analysis;
using modalsynth::bench::LongRunModel;
using modalsynth::bench::ShippedModel;

void BM_margins_one_design(benchmark::State& state)
{
    const ModelParameters model = ShippedModel();
    Coefficients coefficients;
    ComputeCoefficientsInto(model, 13, coefficients);
    for (auto _ : state)
        benchmark::DoNotOptimize(DesignMargins(model, coefficients));
}

void BM_margins_along_alfa(benchmark::State& state)
{
    ModelParameters model = ShippedModel();
    model.alfa1 = 1;
    model.alfa2 = 60;
    const std::vector<float> alfas = AlfaGrid(model, 10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(MarginsAlongAlfa(model, alfas, AvailableCores()));
}

struct NoRows {
    void Pass(float, float, float, float, float) {}
};

// The passes of the long run, the plant fed by the linear actuator or by one
// clipping at u0 = 20: at alfa = 5 the controller asks for 125 at once, and
// the clipped loop swings between the limits to the end.
void BM_pass_actuator(benchmark::State& state, bool clipped)
{
    ModelParameters model = LongRunModel();
    model.u0 = 20;
    Coefficients coefficients;
    ComputeCoefficientsInto(model, 5, coefficients);
    std::int64_t passes = 0;
    for (float t = 0; t < model.tfinite; t = Store(Ext{model.dt} + t))
        ++passes;
    for (auto _ : state) {
        ResponseResult result{};
        NoRows rows;
        const bool completed = clipped
                                   ? RunStepResponsePasses(model, coefficients, result, {}, rows, ClippingActuator{model.u0})
                                   : RunStepResponsePasses(model, coefficients, result, {}, rows);
        if (!completed)
            state.SkipWithError("the run ended before tfinite");
        benchmark::DoNotOptimize(result);
    }
    state.counters["time_per_pass"] = benchmark::Counter(
        static_cast<double>(passes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_spread_shipped(benchmark::State& state)
{
    const ModelParameters model = ShippedModel();
    SpreadOptions options;
    options.workers = AvailableCores();
    for (auto _ : state)
        benchmark::DoNotOptimize(AnalyseSpread(model, 13, options));
}

void BM_clipped_e_along_alfa(benchmark::State& state)
{
    const ModelParameters model = ShippedModel();
    const std::vector<float> alfas = SweptAlfas(model);
    for (auto _ : state)
        benchmark::DoNotOptimize(ClippedErrorAlongAlfa(model, alfas));
}

BENCHMARK(BM_margins_one_design)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_margins_along_alfa)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_pass_actuator, linear, false)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_pass_actuator, clipped, true)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_spread_shipped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_clipped_e_along_alfa)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    const std::map<std::string, double> seconds = RunBenchmarks(&argc, argv);
    PrintRatio(seconds, "clipped / linear pass ratio", "BM_pass_actuator/clipped/min_time:2.000",
               "BM_pass_actuator/linear/min_time:2.000");
    std::printf("workers: %u\n", AvailableCores());
}
