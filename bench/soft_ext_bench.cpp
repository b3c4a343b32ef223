// SPDX-License-Identifier: GPL-3.0-or-later
// Cost per operation of the software extended type against the x87 unit's
// long double: each operation over 1024 operand pairs of everyday values
// (results near 1, no specials), then the ratios printed after the table.
#include "bench/bench_ratios.h"
#include "model/soft_ext.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstddef>
#include <random>
#include <string>

namespace {

using modalsynth::SoftExt;

constexpr std::size_t kPairs = 1024;

template <typename T>
struct Operands {
    std::array<T, kPairs> a, b;
    std::array<float, kPairs> f;
    Operands()
    {
        // The fixed seed gives both number types the same sequence of floats, so their timings
        // rest on equal inputs.
        std::mt19937 random(1);
        std::uniform_real_distribution<float> values(0.5f, 2.0f);
        for (std::size_t i = 0; i < kPairs; ++i) {
            f[i] = values(random);
            // Dividing by 3 and 7 mostly fills the low bits that a widened float leaves zero. It
            // puts a at about 0.17 to 0.67 and b at about 0.07 to 0.29, so no divisor is zero and
            // no root is taken of a negative number.
            a[i] = T(values(random)) / T(3);
            b[i] = T(values(random)) / T(7);
        }
    }
};

// Results are not fed into the next operation, so neighbouring operations may overlap in the
// processor; this is not a pure latency figure.
template <typename T, typename Operation>
void Run(benchmark::State& state, Operation operation)
{
    // Built on the first call, before timing starts, and kept when the library calls the benchmark
    // again.
    static const Operands<T> operands;
    for (auto _ : state)
        for (std::size_t i = 0; i < kPairs; ++i)
            benchmark::DoNotOptimize(operation(operands.a[i], operands.b[i], operands.f[i]));
    // One iteration covers 1024 operations, so the items rate, not the iteration time, is per
    // operation.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPairs));
}

template <typename T>
void BM_add(benchmark::State& state) { Run<T>(state, [](T a, T b, float) { return a + b; }); }
template <typename T>
void BM_multiply(benchmark::State& state) { Run<T>(state, [](T a, T b, float) { return a * b; }); }
template <typename T>
void BM_divide(benchmark::State& state) { Run<T>(state, [](T a, T b, float) { return a / b; }); }
template <typename T>
void BM_less(benchmark::State& state) { Run<T>(state, [](T a, T b, float) { return a < b; }); }
// A float widened, multiplied and added, and stored back: one step of a pass.
template <typename T>
void BM_store_step(benchmark::State& state) { Run<T>(state, [](T a, T b, float f) { return static_cast<float>(f * a + b); }); }

// Left without a general body because the two types take roots through different calls; another
// type needs its own specialisation.
template <typename T>
void BM_sqrt(benchmark::State& state);
template <>
void BM_sqrt<long double>(benchmark::State& state) { Run<long double>(state, [](long double a, long double, float) { return __builtin_sqrtl(a); }); }
template <>
void BM_sqrt<SoftExt>(benchmark::State& state)
{
    Run<SoftExt>(state, [](SoftExt a, SoftExt, float) {
        unsigned ignored = 0;
        return SoftExt::SquareRoot(a, ignored);
    });
}

BENCHMARK(BM_add<long double>);
BENCHMARK(BM_add<SoftExt>);
BENCHMARK(BM_multiply<long double>);
BENCHMARK(BM_multiply<SoftExt>);
BENCHMARK(BM_divide<long double>);
BENCHMARK(BM_divide<SoftExt>);
BENCHMARK(BM_sqrt<long double>);
BENCHMARK(BM_sqrt<SoftExt>);
BENCHMARK(BM_less<long double>);
BENCHMARK(BM_less<SoftExt>);
BENCHMARK(BM_store_step<long double>);
BENCHMARK(BM_store_step<SoftExt>);

}  // namespace

int main(int argc, char** argv)
{
    const std::map<std::string, double> seconds = RunBenchmarks(&argc, argv);
    // These names plus the type suffix must match the registered ones, so a new operation needs an
    // entry here as well.
    for (const char* name : {"BM_add", "BM_multiply", "BM_divide", "BM_sqrt", "BM_less", "BM_store_step"})
        PrintRatio(seconds, (std::string(name) + " software / x87").c_str(), std::string(name) + "<SoftExt>",
                   std::string(name) + "<long double>");
}
