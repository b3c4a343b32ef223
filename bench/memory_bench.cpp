// SPDX-License-Identifier: GPL-3.0-or-later
// Memory bounded by the output, not by the run: the peak resident set of the
// whole process (ru_maxrss) of `response 13 --spread 10` (216 runs) and of
// `report 13 --html` on the shipped plant with tfinite = 20000 s, that is
// 2·10^7 rows per run. The target is below 200 MB. Each runs once: a run
// takes minutes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::filesystem::path kFolder = std::filesystem::temp_directory_path() / "modalsynth-memory-bench";
const std::string kParams = (kFolder / "long.txt").string();
const std::string kOutput = (kFolder / "out").string();

void WriteLongRun()
{
    std::filesystem::create_directories(kFolder);
    std::ofstream(kParams) << "[Data]\nx1=1\nf0=0.5\nKu=2\nKf=1\npart=0.01\nu0=10\n[L1P]\na2=0.01\na1=0.2\n"
                              "[alfa]\nalfa1=5\nalfa2=15\nalfastep=0.5\n[Model]\nfactor=10\ntfinite=20000\n";
}

// The peak resident set of one run of the command line, in MB; negative when it failed.
double PeakMegabytes(std::vector<std::string> args)
{
    args.insert(args.begin(), MODALSYNTH_CLI);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int status = -1;
    struct rusage usage {};
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0)
        ::wait4(pid, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&files);
    return status == 0 ? static_cast<double>(usage.ru_maxrss) / 1024.0 : -1;
}

void Measure(benchmark::State& state, const std::vector<std::string>& args)
{
    for (auto _ : state) {
        const double megabytes = PeakMegabytes(args);
        if (megabytes < 0)
            state.SkipWithError("modalsynth-cli failed");
        state.counters["peak_rss_MB"] = megabytes;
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
