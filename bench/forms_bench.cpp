// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the pole patterns' comparison on the shipped parameter file: five
// sweeps of 20 alfa values (the four standard patterns and a custom one),
// their exact u0 limits and their designs at the optimum, on all cores.
#include "analysis/forms_comparison.h"
#include "analysis/parallel_for.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace modalsynth;

// The shipped file with a custom pattern, so that all five patterns run.
std::filesystem::path ShippedWithCustom()
{
    std::ifstream shipped(MODALSYNTH_SHIPPED_FILE);
    std::string text((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "modalsynth_forms_bench.txt";
    std::ofstream(file) << text << "\n[Design]\nform=custom\nc2=2.2\nc1=2.4\n";
    return file;
}

void BM_compare_five_forms(benchmark::State& state)
{
    const std::filesystem::path file = ShippedWithCustom();
    const bool withResponses = state.range(0) != 0;
    for (auto _ : state) {
        ModelParameters model;
        // The one read of the file belongs to what the command waits for.
        const auto text = std::make_shared<const ParameterSnapshot>(ReadParameterSnapshot(file));
        benchmark::DoNotOptimize(analysis::CompareForms(file, text, model, withResponses, AvailableCores()));
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_compare_five_forms)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
