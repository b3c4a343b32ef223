// report [ALFA]: the sweep's log lines on standard output, and the lab report
// of the sweep and of the design for ALFA (the sweep's optimum by default) as
// PDF and HTML, laid out by the picture module. Standard error warns about the
// sweep's result as `sweep` does.
#include "command.h"

#include "command_checks.h"
#include "exit_error.h"
#include "progress_line.h"
#include "report_content.h"
#include "standard_streams.h"
#include "sweep_summary.h"
#include "swept_alfas.h"

#include <exception>
#include <memory>

namespace modalsynth::cli {

// A typed ALFA that is not a number is the coefficient command's message
// (status 1). A fault of the sweep or of the coefficients is an error with
// no report; a fault during the design's run is in the report, which is
// written, and then is an error.
int RunReport(CommandContext& context)
{
    if (context.options.reportAlfaGiven) {
        StderrMessages messages;
        if (!context.engine.TakeTypedAlfa(context.options.typedAlfa, messages) ||
            !AcceptDesignAlfa(context.engine.alfa, context.options.typedAlfa))
            return kExitMessage;
    }
    // One read of the file: its warnings, the sweep and the design all come from it.
    const auto snapshot = std::make_shared<const ParameterSnapshot>(ReadParameterSnapshot(context.parameterFile));
    context.engine.onParameterText(*snapshot);
    const report::ReportRequest request{
        analysis::MakeDesign(snapshot, std::nullopt, context.engine.alfa, analysis::DesignSettings{}),
        context.options.reportAlfaGiven};
    StdoutLog log;
    std::optional<ProgressLine> progress;
    if (const std::optional<ModelParameters> model = ReadWithoutFault(*snapshot))
        progress.emplace(analysis::SweptAlfas(*model).size() + 1, PassesPerRun(model->tfinite, model->dt));
    const report::ReportContent content = report::ComputeReport(request, log);
    progress.reset();
    WarnAboutRunLength(content.model);
    const analysis::SweepSummary summary = analysis::SummariseSweep(
        content.sweepChart, content.model.u0,
        content.optimum ? std::optional(content.optimum->alfa) : std::nullopt);
    StderrMessages warnings;
    for (const std::string& line : analysis::SweepWarnings(content.model, summary,
                                                           analysis::RunThatEndedSweep(content.model, summary),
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
