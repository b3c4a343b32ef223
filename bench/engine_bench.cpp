// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the simulation pass against its latency floor, and of the sweep,
// sequential and on worker threads. Prints the two ratios after the table.
#include "bench/bench_models.h"
#include "bench/bench_ratios.h"
#include "model/coefficients.h"
#include "model/float_ops.h"
#include "engine/null_sinks.h"
#include "model/step_response.h"
#include "engine/synthesis_engine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace modalsynth;
using modalsynth::bench::LongRunModel;

// Steps a float clock instead of dividing tfinite by dt, because each sum is formed in Ext and
// rounded by Store, so rounding can shift the count. The loop ends only if dt is large enough to
// move t at every size up to tfinite.
std::int64_t CountPasses(const ModelParameters& model)
{
    std::int64_t passes = 0;
    for (float t = 0; t < model.tfinite; t = Store(Ext{model.dt} + t))
        ++passes;
    return passes;
}

// Seconds per pass, shown with an SI prefix (n for nanoseconds).
void SetPassCounter(benchmark::State& state, std::int64_t passesPerIteration)
{
    // The rate is passes times iterations over elapsed time, and kInvert turns it into time per
    // pass: 1000000 passes in a 2 ms iteration give 2 ns.
    state.counters["time_per_pass"] = benchmark::Counter(
        static_cast<double>(passesPerIteration),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_pass(benchmark::State& state)
{
    const ModelParameters model = LongRunModel();
    const std::int64_t passes = CountPasses(model);
    for (auto _ : state) {
        Coefficients coefficients;
        // Inside the timed loop, so the cost of the coefficients is spread over the passes of the
        // run.
        ComputeCoefficientsInto(model, 5, coefficients);
        ResponseResult result{};
        benchmark::DoNotOptimize(RunStepResponse(model, coefficients, result));
        benchmark::DoNotOptimize(result);
    }
    SetPassCounter(state, passes);
}

// The lag recurrence alone, evaluated as the engine evaluates a pass: the
// latency floor of any exact implementation of a pass.
void BM_bound(benchmark::State& state)
{
    // The same model as BM_pass, hence the same pass count: the ratio of iteration times is also
    // the ratio of times per pass.
    const ModelParameters model = LongRunModel();
    const std::int64_t passes = CountPasses(model);
    const Ext dt = model.dt;
    const Ext part = model.part;
    for (auto _ : state) {
        float y = 1, z1 = 0, z1d = 0;
        // Makes y opaque to the compiler, which could otherwise work out the recurrence from
        // constants.
        benchmark::DoNotOptimize(y);
        for (std::int64_t i = 0; i < passes; ++i) {
            DeferredOverflow pass;
            // Uses z1d of the previous pass, while the next line needs the new z1. This chain
            // keeps passes from overlapping, so latency is what counts. With dt 0.001 and part
            // 0.01, z1 goes 0, 0.1 and z1d goes 100, 90.
            z1 = pass.Store(z1d * dt + z1);
            z1d = pass.Store((Ext{y} - z1) / part);  // part is checked once, as in a run
            pass.Check();
        }
        benchmark::DoNotOptimize(z1);
        benchmark::DoNotOptimize(z1d);
    }
    SetPassCounter(state, passes);
}

const std::string kShippedFile =
    "[Data]\nx1=1\nf0=0.5\nKu=2\nKf=1\npart=0.01\nu0=10\n[L1P]\na2=0.01\na1=0.2\n"
    "[alfa]\nalfa1=5\nalfa2=15\nalfastep=0.5\n[Model]\nfactor=10\ntfinite=5\n";
// 46 runs of about 10^6 passes each.
const std::string kLongFile =
    "[Data]\nx1=1\nKu=1\npart=0.01\nu0=1e30\n[L1P]\na2=1\na1=1\n"
    "[alfa]\nalfa1=0.5\nalfa2=5\nalfastep=0.1\n[Model]\nfactor=100\ntfinite=100\n";

void BM_sweep(benchmark::State& state, const std::string& content, unsigned workers)
{
    const auto file = std::filesystem::temp_directory_path() / "modalsynth-bench.txt";
    // The temporary stream closes at the end of this statement, so the content is on file before
    // the engine gets the path.
    std::ofstream(file) << content;
    NullLog log;
    NullChart chart;
    NullEvents events;
    SynthesisEngine engine(file, log);
    engine.sweepWorkers = workers;
    for (auto _ : state)
        engine.SweepCommand(chart, events);
    std::filesystem::remove(file);
}

// MinTime(2) adds "/min_time:2.000" to the name that main looks up, so change both together.
BENCHMARK(BM_pass)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_bound)->Unit(benchmark::kMillisecond)->MinTime(2);
// Wall-clock time, since the main thread's CPU time would leave out the work of other threads.
BENCHMARK_CAPTURE(BM_sweep, shipped_sequential, kShippedFile, 0u)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_sweep, shipped_parallel, kShippedFile, AvailableCores())
    ->Unit(benchmark::kMillisecond)->UseRealTime();
// The fixed count becomes "/iterations:2" in the name used by main.
BENCHMARK_CAPTURE(BM_sweep, long_sequential, kLongFile, 0u)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(BM_sweep, long_parallel, kLongFile, AvailableCores())
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    const std::map<std::string, double> seconds = RunBenchmarks(&argc, argv);
    PrintRatio(seconds, "pass / bound ratio", "BM_pass/min_time:2.000", "BM_bound/min_time:2.000");
    PrintRatio(seconds, "shipped sweep parallel / sequential", "BM_sweep/shipped_parallel/real_time",
               "BM_sweep/shipped_sequential/real_time");
    PrintRatio(seconds, "long sweep parallel / sequential", "BM_sweep/long_parallel/iterations:2/real_time",
               "BM_sweep/long_sequential/iterations:2/real_time");
    std::printf("sweep workers: %u\n", AvailableCores());
}
