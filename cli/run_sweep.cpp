// SPDX-License-Identifier: GPL-3.0-or-later
// sweep: the sweep, as the window's button runs it; the chart's points as CSV,
// the sweep and its checks as JSON, and the chart as pictures. Standard error
// warns where the optimum breaks the limit u0, where the sweep was cut short
// and where the range falls short.
#include "cli/command.h"
#include "output/exit_error.h"

#include "engine/null_sinks.h"
#include "formats/parameters_json.h"
#include "cli/points_csv.h"
#include "output/standard_streams.h"
#include "formats/sweep_json.h"
#include "cli/command_checks.h"
#include "output/progress_line.h"
#include "analysis/sweep_cut_short.h"
#include "analysis/swept_alfas.h"
#include <memory>

namespace modalsynth::cli {

int RunSweep(CommandContext& context)
{
    ChartRecorder chart;
    NullEvents events;
    // One read of the file, for the progress line's estimate and the sweep.
    context.engine.givenText = std::make_shared<const ParameterSnapshot>(ReadParameterSnapshot(context.parameterFile));
    std::optional<ProgressLine> progress;
    if (const std::optional<ModelParameters> model = ReadWithoutFault(*context.engine.givenText))
        progress.emplace(analysis::SweptAlfas(*model).size(), PassesPerRun(model->tfinite, model->dt));
    try {
        context.engine.SweepCommand(chart, events);
    } catch (const ExitError&) {
        throw;  // the parameters refused (--strict): no point was plotted, nothing is written
    } catch (...) {
        // The points plotted before a fault are a result; a picture of them is not drawn.
        if (context.csv) {
            context.csv->Write(PointsCsv(chart));
            CommitAll({Given(context.csv)});
        }
        throw;
    }
    progress.reset();
    if (context.csv)
        context.csv->Write(PointsCsv(chart));
    const ModelParameters& model = context.engine.Parameters();
    WarnAboutRunLength(model);
    const std::optional<float> optimumAlfa =
        context.engine.sweepOptimum ? std::optional(context.engine.sweepOptimum->alfa) : std::nullopt;
    const analysis::SweepSummary summary = analysis::SummariseSweep(chart, model.u0, optimumAlfa);
    const std::optional<analysis::FailedRun> failedRun = analysis::RunThatEndedSweep(model, summary);
    std::optional<analysis::SweepChecks> checks;
    if (context.json || context.pictures || summary.optimumBeyondU0 || failedRun ||
        analysis::StoppedOnUmaxBound(model, summary))
        checks = analysis::CheckSweep(model, chart.Series(kSweepControlSeries));
    const std::optional<analysis::CutShort> cutShort =
        checks ? analysis::SweepCutShort(model, summary, failedRun, checks->euler) : std::nullopt;
    StderrMessages warnings;
    for (const std::string& line :
         analysis::SweepWarnings(model, summary, cutShort ? std::optional(cutShort->line) : std::nullopt,
                                 checks ? checks->u0LimitAlfa : std::nullopt))
        warnings.ShowMessage(line);
    if (context.json)
        context.json->Write(formats::SweepJson(chart, context.engine, *checks, summary, failedRun, cutShort,
                                      formats::ParametersJson(context.engine.Parameters(), context.parameterFileRead)));
    if (context.pictures) {
        pictures::SweepMarks marks{.optimum = std::nullopt, .checks = *checks};
        if (const auto& optimum = context.engine.sweepOptimum)
            marks.optimum = pictures::SweepMarks::Optimum{optimum->alfa, optimum->e};
        context.WritePictures(context.pictures->sweep(chart, marks, context.PictureFormats()));
    }
    CommitAll({Given(context.csv), Given(context.json), Given(context.png), Given(context.svg)});
    return 0;
}

}  // namespace modalsynth::cli
