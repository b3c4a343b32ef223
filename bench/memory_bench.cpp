// SPDX-License-Identifier: GPL-3.0-or-later
// Memory bounded by the output, not by the run: the peak resident set of the
// whole process (ru_maxrss) of `response 13 --spread 10` (216 runs) and of
// `report 13 --html` on the shipped plant with tfinite = 20000 s, that is
// 2·10^7 rows per run. The target is below 200 MB. Each runs once: a run
// takes minutes.
#include <benchmark/benchmark.h>

#include "bench/child_run.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kFolder = std::filesystem::temp_directory_path() / "modalsynth-memory-bench";
const std::string kParams = (kFolder / "long.txt").string();
const std::string kOutput = (kFolder / "out").string();

void WriteLongRun()
{
    std::filesystem::create_directories(kFolder);
    std::ofstream(kParams) << ShippedPlant("0.5", "20000");
}

void Measure(benchmark::State& state, const std::vector<std::string>& args)
{
    for (auto _ : state) {
        const ChildRun run = RunChild(MODALSYNTH_CLI, args);
        if (run.status != 0)
            state.SkipWithError("modalsynth-cli failed");
        state.counters["peak_rss_MB"] = run.peakMegabytes;
    }
}

void BM_memory_response_spread(benchmark::State& state)
{
    Measure(state, {"--params", kParams, "--json", kOutput, "--spread", "10", "response", "13"});
}

void BM_memory_report(benchmark::State& state)
{
    Measure(state, {"--params", kParams, "--html", kOutput, "report", "13"});
}

}  // namespace

BENCHMARK(BM_memory_response_spread)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_memory_report)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    WriteLongRun();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(kFolder);
}
