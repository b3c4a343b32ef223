// modalsynth-cli: the synthesis engine's commands without a window. Standard
// output gets exactly the log lines the window would show.
#include "chart_output.h"
#include "chart_recorder.h"
#include "cli_options.h"
#include "design_analysis.h"
#include "error_text.h"
#include "modal_chart.h"
#include "exceptions.h"
#include "null_sinks.h"
#include "number_text.h"
#include "parameter_file.h"
#include "parameter_location.h"
#include "parameter_text.h"
#include "points_csv.h"
#include "report_text.h"
#include "response_chart.h"
#include "response_json.h"
#include "trajectory_csv.h"
#include "output_file.h"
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
    void ShowMessage(const std::string& text) override { std::cerr << text << '\n'; }
};

// The window's sweep chart size.
constexpr QSize kSweepChartSize(742, 337);
constexpr QSize kResponseChartSize(742, 400);

// Writes what the sweep plotted, also when it stopped on an error.
void WriteSweepOutputs(const cli::CliOptions& options, const ChartRecorder& recorded, int& argc, char** argv)
{
    if (options.csv)
        cli::WritePointsCsv(recorded, *options.csv);
    if (!options.png && !options.svg)
        return;
    cli::ChartOutput output(argc, argv, kSweepChartSize);
    ModalChart chart(output.Chart());
    for (int index = 0; index < ChartRecorder::kSeriesCount; ++index)
        for (const ChartPoint& point : recorded.Series(index))
            chart.AddPoint(index, point.x, point.y, point.colour);
    chart.Publish();
    output.Write(options.png, options.svg);
}

// Hands each row of the trajectory to every sink given.
class TrajectoryTee : public analysis::TrajectorySink {
public:
    void Add(analysis::TrajectorySink* sink)
    {
        if (sink != nullptr)
            sinks_.push_back(sink);
    }
    void Row(const analysis::TrajectoryRow& row) override
    {
        for (analysis::TrajectorySink* sink : sinks_)
            sink->Row(row);
    }

private:
    std::vector<analysis::TrajectorySink*> sinks_;
};

// The response command: the echo, the typed alfa as the coefficient command
// takes it, then the report; the trajectory, JSON and pictures as asked. A
// fault during the run is an error, after everything has been written.
int RunResponse(const cli::CliOptions& options, SynthesisEngine& engine, int& argc, char** argv)
{
    engine.LoadParameters();
    StderrMessages messages;
    if (!engine.TakeTypedAlfa(options.typedAlfa, messages))
        return kExitMessage;

    std::optional<cli::TrajectoryCsv> csv;
    if (options.csv)
        csv.emplace(*options.csv);
    std::optional<cli::ChartOutput> pictures;
    std::optional<ResponseChart> chart;
    if (options.png || options.svg) {
        pictures.emplace(argc, argv, kResponseChartSize);
        chart.emplace(pictures->Chart());
        chart->Clear(engine.Parameters().u0);
    }
    TrajectoryTee rows;
    rows.Add(csv ? &*csv : nullptr);
    rows.Add(chart ? &*chart : nullptr);

    const analysis::DesignReport report = analysis::AnalyseDesign(engine.Parameters(), engine.alfa, &rows);
    StdoutLog log;
    for (const std::string& line : analysis::ReportLines(report))
        log.AppendLine(line);
    if (options.json)
        cli::WriteOutputFile(*options.json, cli::ResponseJson(report));
    if (csv)
        csv->Finish();
    if (chart) {
        chart->Publish();
        pictures->Write(options.png, options.svg);
    }
    if (report.fault)
        std::rethrow_exception(report.fault);
    return 0;
}

int Run(const cli::CliOptions& options, int& argc, char** argv)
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
        return engine.CoefficientCommand(options.typedAlfa, messages) ? 0 : kExitMessage;
    }
    if (options.command == cli::Command::Response)
        return RunResponse(options, engine, argc, argv);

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
