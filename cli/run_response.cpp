// SPDX-License-Identifier: GPL-3.0-or-later
// response ALFA: the design for one alfa: the report on standard output, the
// trajectory as CSV (streamed), the report as JSON, the chart as pictures.
#include "cli/command.h"
#include "cli/command_line_alfa.h"

#include "output/exit_error.h"
#include "formats/parameters_json.h"
#include "cli/response_analyses.h"
#include "report/report_text.h"
#include "formats/response_json.h"
#include "output/standard_streams.h"
#include "cli/trajectory_csv.h"
#include "cli/command_checks.h"
#include "analysis/plant_spread.h"
#include "output/progress_line.h"

#include <exception>
#include <memory>

namespace modalsynth::cli {
namespace {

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

}  // namespace

// The echo, the typed alfa as the coefficient command takes it, then the
// report. A fault during the run still gives the report, the JSON and the
// rows before it (no picture), and then is an error.
int RunResponse(CommandContext& context)
{
    SynthesisEngine& engine = context.engine;
    engine.LoadParameters();
    if (!TakeCommandLineAlfa(engine, context.options.typedAlfa) ||
        !AcceptDesignAlfa(engine.alfa, context.options.typedAlfa))
        return kExitMessage;
    WarnAboutRunLength(engine.Parameters());
    // The design's run, the clipped one, and the 16 corners and the samples of a spread.
    const CliOptions& options = context.options;
    const std::uint64_t runs = 1 + (options.saturate ? 1 : 0) +
                               (options.spreadPercent ? 16 + options.samples.value_or(analysis::kDefaultSpreadSamples) : 0);
    std::optional<ProgressLine> progress(std::in_place, runs,
                                         PassesPerRun(engine.Parameters().tfinite, engine.Parameters().dt));

    std::optional<TrajectoryCsv> csv;
    if (context.csv)
        csv.emplace(*context.csv);
    std::unique_ptr<pictures::ResponsePicture> chart;
    if (context.pictures)
        chart.reset(context.pictures->newResponse(engine.Parameters().u0));
    // With --saturate the CSV holds the clipped loop's rows, else the linear ones.
    const bool clippedCsv = context.options.saturate;
    TrajectoryTee rows;
    rows.Add(csv && !clippedCsv ? &*csv : nullptr);
    rows.Add(chart.get());

    const analysis::DesignReport report = analysis::AnalyseDesign(engine.Parameters(), engine.alfa, &rows);
    StdoutLog log;
    for (const std::string& line : analysis::ReportLines(report))
        log.AppendLine(line);
    nlohmann::json analyses = RunResponseAnalyses(context.options, engine.Parameters(), report, log,
                                                  csv && clippedCsv ? &*csv : nullptr, Given(context.envelopeCsv));
    analyses.update(formats::ParametersJson(engine.Parameters(), context.parameterFileRead));
    progress.reset();
    if (context.json)
        context.json->Write(formats::ResponseJson(report, analyses));
    if (report.fault) {
        CommitAll({Given(context.csv), Given(context.json)});
        std::rethrow_exception(report.fault);
    }
    if (chart)
        context.WritePictures(chart->Draw(context.PictureFormats()));
    CommitAll({Given(context.csv), Given(context.json), Given(context.png), Given(context.svg),
               Given(context.envelopeCsv)});
    return 0;
}

}  // namespace modalsynth::cli
