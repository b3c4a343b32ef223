// Start-up of the command line: the whole process (fork and exec, load,
// command, exit) of `modalsynth-cli coefficients 10` and of
// `modalsynth-cli --json FILE response 13`, 50 runs each; the median counts.
// For comparison, a response that also draws an SVG picture (loads Qt).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the command line once with its streams on /dev/null; its exit status.
int RunCli(std::vector<std::string> args)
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
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0)
        ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&files);
    return status;
}

void Measure(benchmark::State& state, const std::vector<std::string>& args)
{
    for (auto _ : state)
        if (RunCli(args) != 0)
            state.SkipWithError("modalsynth-cli failed");
}

const std::string kOutput = (std::filesystem::temp_directory_path() / "modalsynth-cli-bench.out").string();

void BM_cli_coefficients(benchmark::State& state)
{
    Measure(state, {"coefficients", "10"});
}

void BM_cli_response_json(benchmark::State& state)
{
    Measure(state, {"--json", kOutput, "response", "13"});
}

void BM_cli_response_svg(benchmark::State& state)
{
    Measure(state, {"--svg", kOutput, "response", "13"});
}

}  // namespace

BENCHMARK(BM_cli_coefficients)->Iterations(1)->Repetitions(50)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_response_json)->Iterations(1)->Repetitions(50)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_response_svg)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(kOutput);
}
