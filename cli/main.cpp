// modalsynth-cli: the synthesis engine's commands without a window. Standard
// output gets exactly the log lines the window would show.
#include "chart_png.h"
#include "chart_recorder.h"
#include "cli_options.h"
#include "error_text.h"
#include "exceptions.h"
#include "null_sinks.h"
#include "number_text.h"
#include "parameter_file.h"
#include "parameter_location.h"
#include "parameter_text.h"
#include "points_csv.h"
#include "synthesis_engine.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <cstdio>
#include <exception>
#include <iostream>

namespace {

using namespace modalsynth;

constexpr int kExitMessage = 1;
constexpr int kExitError = 2;
constexpr int kExitUsage = 64;

// Standard output that could not take what was written is an error, not a
// silent loss: the caller gets exit status 2.
void CheckStdout()
{
    if (!std::cout.flush())
        throw Exception(std::string("Не удалось записать стандартный вывод: ") + std::strerror(errno));
}

class StdoutLog : public LogSink {
public:
    void AppendLine(const std::string& line) override
    {
        std::cout << line << '\n';
        CheckStdout();
    }
};

class StderrMessages : public MessageSink {
public:
    void ShowMessage(const std::string& text) override
    {
        std::cerr << text << '\n';
        shown = true;
    }
    bool shown = false;
};

// Writes what the sweep plotted, also when it stopped on an error.
void WriteSweepOutputs(const cli::CliOptions& options, const ChartRecorder& chart, int argc, char** argv)
{
    if (options.csv)
        cli::WritePointsCsv(chart, *options.csv);
    if (options.png)
        cli::WriteChartPng(chart, *options.png, argc, argv);
}

int Run(const cli::CliOptions& options, int argc, char** argv)
{
    const std::filesystem::path programDir = RunningExecutablePath().parent_path();
    const std::filesystem::path paramFile =
        options.params ? std::filesystem::path(*options.params)
                       : LocateParameterFile(programDir / "modalsynth.txt", programDir).file;
    // Values present but not read take their defaults silently in the log;
    // standard error says which and why.
    const std::string separator = DecimalSeparator();
    for (const UnreadValue& unread : FindUnreadValues(paramFile, separator))
        std::cerr << WarningLine(unread, separator) << '\n';
    StdoutLog log;
    SynthesisEngine engine(paramFile, log);

    if (options.command == cli::Command::Coefficients) {
        StderrMessages messages;
        engine.CoefficientCommand(options.typedAlfa, messages);
        return messages.shown ? kExitMessage : 0;
    }

    ChartRecorder chart;
    NullEvents events;
    try {
        engine.SweepCommand(chart, events);
    } catch (...) {
        WriteSweepOutputs(options, chart, argc, argv);
        throw;
    }
    WriteSweepOutputs(options, chart, argc, argv);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string whyNot;
    const std::optional<cli::CliOptions> options = cli::ParseCliOptions(args, &whyNot);
    if (!options) {
        std::cerr << "modalsynth-cli: " << whyNot << "\n" << cli::kUsage;
        return kExitUsage;
    }
    try {
        if (options->command == cli::Command::Help) {
            std::cout << cli::kUsage;
            CheckStdout();
            return 0;
        }
        return Run(*options, argc, argv);
    } catch (const std::exception& error) {
        std::cout.clear();
        std::cout.flush();
        std::cerr << ErrorBoxText(error.what()) << '\n';
        return kExitError;
    }
}
