// SPDX-License-Identifier: GPL-3.0-or-later
// report [ALFA]: the sweep's log lines on standard output, and the lab report
// of the sweep and of the design for ALFA (the sweep's optimum by default) as
// PDF and HTML, laid out by the picture module. Standard error warns about the
// sweep's result as `sweep` does.
#include "cli/command.h"
#include "analysis/sweep_cut_short.h"
#include "cli/command_line_alfa.h"

#include "output/exit_error.h"
#include "report/report_content.h"
#include "output/standard_streams.h"
#include "analysis/sweep_summary.h"
#include "params/report_identity.h"
#include "cli/command_checks.h"
#include "output/progress_line.h"
#include "output/stored_designs_file.h"
#include "analysis/swept_alfas.h"

#include <exception>
#include <memory>

namespace modalsynth::cli {
namespace {

// The clipped loop and the spread as the switches ask; without either
// switch, both, the spread with its defaults.
analysis::DesignSettings ReportSettings(const CliOptions& options)
{
    if (!options.saturate && !options.spreadPercent)
        return {};
    analysis::DesignSettings settings{options.saturate, std::nullopt};
    if (options.spreadPercent) {
        analysis::SpreadOptions spread;
        spread.percent = *options.spreadPercent;
        spread.samples = options.samples.value_or(analysis::kDefaultSpreadSamples);
        spread.seed = options.seed.value_or(analysis::kDefaultSpreadSeed);
        settings.spread = spread;
    }
    return settings;
}

// The file's [Report] fields with those the command line gives over them.
ReportIdentity ReportIdentityOf(const CliOptions& options, const ParameterSnapshot& snapshot)
{
    return WithGivenFields(ReadReportIdentity(snapshot.text), {options.student, options.group, options.variant});
}

}  // namespace

// A typed ALFA that is not a number is the coefficient command's message
// (status 1). A fault of the sweep or of the coefficients is an error with
// no report; a fault during the design's run is in the report, which is
// written, and then is an error.
int RunReport(CommandContext& context)
{
    if (context.options.reportAlfaGiven) {
        if (!TakeCommandLineAlfa(context.engine, context.options.typedAlfa) ||
            !AcceptDesignAlfa(context.engine.alfa, context.options.typedAlfa))
            return kExitMessage;
    }
    // One read of the file: its warnings, the sweep and the design all come from it.
    const auto snapshot = std::make_shared<const ParameterSnapshot>(ReadParameterSnapshot(context.parameterFile));
    context.engine.onParameterText(*snapshot);
    report::ReportRequest request{
        analysis::MakeDesign(snapshot, context.options.form, context.engine.alfa, ReportSettings(context.options)),
        context.options.reportAlfaGiven, ReportIdentityOf(context.options, *snapshot), {}};
    if (context.options.designs) {
        analysis::StoredDesigns stored;
        if (const std::optional<std::string> why = LoadStoredDesigns(*context.options.designs, stored))
            throw ExitError(kExitError, "Сохраненные варианты не прочитаны: " + *why);
        request.storedDesigns = stored.All();
    }
    StdoutLog log;
    std::optional<ProgressLine> progress;
    if (const std::optional<ModelParameters> model = ReadWithoutFault(*snapshot))
        progress.emplace(analysis::SweptAlfas(*model).size() + 1, PassesPerRun(model->tfinite, model->dt));
    const report::ReportContent content = report::ComputeReport(request, log);
    progress.reset();
    WarnAboutRunLength(content.model);
    const analysis::SweepSummary& summary = content.summary;
    StderrMessages warnings;
    const std::optional<analysis::CutShort> cutShort = analysis::SweepCutShort(
        content.model, summary, analysis::RunThatEndedSweep(content.model, summary), content.checks.euler);
    for (const std::string& line :
         analysis::SweepWarnings(content.model, summary, cutShort ? std::optional(cutShort->line) : std::nullopt,
                                 content.checks.u0LimitAlfa))
        warnings.ShowMessage(line);
    const pictures::ReportFiles files =
        context.pictures->report(content, {.pdf = context.pdf.has_value(), .html = context.html.has_value()});
    if (context.pdf)
        context.pdf->Write(files.pdf);
    if (context.html)
        context.html->Write(files.html);
    CommitAll({Given(context.pdf), Given(context.html)});
    if (content.design && content.design->analysis.fault)
        std::rethrow_exception(content.design->analysis.fault);
    return 0;
}

}  // namespace modalsynth::cli
