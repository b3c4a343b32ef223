// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Keeps each benchmark's real time per iteration, for the ratios printed
// after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

// Prints the ratio of two benchmarks' real times (scaled by `scale`), when
// both ran.
inline void PrintRatio(const std::map<std::string, double>& times, const char* label, const std::string& over,
                       const std::string& under, double scale = 1)
{
    const auto a = times.find(over), b = times.find(under);
    if (a == times.end() || b == times.end() || b->second == 0)
        std::printf("%s: not measured (filtered out)\n", label);
    else
        std::printf("%s: %.3f\n", label, a->second / b->second * scale);
}

// Runs the benchmarks the command line selects, prints their table and an
// empty line, and returns each one's real time per iteration.
inline std::map<std::string, double> RunBenchmarks(int* argc, char** argv)
{
    benchmark::Initialize(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    return reporter.seconds;
}
