// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_content.h"

#include "params/number_text.h"
#include "params/parameter_warnings.h"
#include "formats/parameters_json.h"
#include "analysis/plant_input_loop.h"
#include "formats/analyses_json.h"
#include "formats/response_json.h"
#include "model/step_response.h"
#include "engine/stop_token_events.h"
#include "analysis/swept_alfas.h"
#include "analysis/kept_rows.h"
#include "analysis/thinned_trajectory.h"

#include <chrono>
#include <ctime>

namespace modalsynth::report {
namespace {

// Passes every line on to the front end's log and keeps it.
class KeptLog : public LogSink {
public:
    // Only a reference to the next sink is kept, so that sink must outlive this object.
    explicit KeptLog(LogSink& next) : next_(next) {}
    void AppendLine(const std::string& line) override
    {
        next_.AppendLine(line);
        lines.push_back(line);
    }
    std::vector<std::string> lines;

private:
    LogSink& next_;
};

// The most swept alfa values whose margins the report computes one by one.
constexpr std::size_t kMostMarginAlfas = 4000;

// Gives a fixed-width text such as "2026-12-16 11:20:03", 19 characters and a terminator, which
// fits the buffer of 32.
std::string LocalTimeNow()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Analyses one alfa in full: the response run, then the margins and Bode points of the loop, then
// the clipped loop and the spread if the settings ask for them. The JSON is assembled last,
// because it gathers the results of all these steps.
ReportDesign AnalyseChosenDesign(const analysis::Design& chosen,
                                 const std::optional<std::filesystem::path>& fileRead, std::stop_token cancel)
{
    const ModelParameters& model = chosen.model;
    ReportDesign design;
    analysis::ThinnedTrajectory rows;
    // The analysis pushes its rows into `rows` as it runs, so they can be taken only after it
    // returns.
    design.analysis = analysis::AnalyseDesign(model, chosen.alfa, &rows, cancel);
    design.trajectory = rows.Rows();
    // One transfer function serves both margins and Bode points, which keeps the two consistent
    // with each other and with the coefficients just found.
    const analysis::LoopTransfer loop = analysis::PlantInputLoop(model, design.analysis.coefficients);
    design.margins = analysis::ComputeLoopMargins(loop.numerator, loop.denominator);
    design.bode = analysis::FrequencyResponse(loop, design.margins);
    nlohmann::json more = {{"margins", formats::MarginsJson(design.margins)}};
    if (chosen.settings.clipped) {
        analysis::ThinnedTrajectory clippedRows;
        design.clipped = analysis::AnalyseClippedDesign(model, chosen.alfa, &clippedRows, cancel);
        design.clippedTrajectory = clippedRows.Rows();
        more["saturated"] = formats::SaturatedJson(*design.clipped);
    }
    if (chosen.settings.spread) {
        design.spread = analysis::AnalyseSpread(model, chosen.alfa, *chosen.settings.spread, cancel);
        more["spread"] = formats::SpreadJson(*design.spread);
    }
    // update() adds the parameter keys to those already collected and would overwrite a key of the
    // same name.
    more.update(formats::ParametersJson(model, fileRead));
    design.json = formats::ResponseJson(design.analysis, more);
    return design;
}

}  // namespace

ReportContent ComputeReport(const ReportRequest& request, LogSink& log, std::stop_token cancel)
{
    ReportContent content;
    content.version = MODALSYNTH_VERSION;
    content.createdAt = LocalTimeNow();
    content.parameterFile = std::filesystem::absolute(request.design.snapshot->file);
    // An identity in the request replaces the snapshot's as a whole; single fields are not merged.
    content.identity = request.identity.value_or(ReadReportIdentity(request.design.snapshot->text));
    content.storedDesigns = request.storedDesigns;

    KeptLog kept(log);
    SynthesisEngine engine(request.design.snapshot->file, kept);
    analysis::UseDesignParameters(engine, request.design);
    std::optional<std::filesystem::path> fileRead;
    // Set before the sweep so that it sees the text the sweep reads. It captures locals by
    // reference, and fileRead is needed again further down for the design's JSON. When no file was
    // read, parameterBytes stays empty and the answer table gets no hashes.
    engine.onParameterText = [&](const ParameterSnapshot& snapshot) {
        fileRead = formats::FileRead(snapshot);
        if (fileRead)
            content.parameterBytes = snapshot.text;
        content.warnings = ParameterWarnings(snapshot, DecimalSeparator());
    };
    StopTokenEvents events(cancel);
    engine.SweepCommand(content.sweepChart, events);
    // A stopped sweep may leave a partly filled chart, so the run ends here before any figure is
    // derived from it.
    if (cancel.stop_requested())
        throw RunCancelled();
    // Taken once the sweep is over; the lines have already gone to the caller's log as well.
    content.sweepLog = std::move(kept.lines);
    content.model = engine.Parameters();
    content.optimum = engine.sweepOptimum;
    content.checks = analysis::CheckSweep(content.model, content.sweepChart.Series(kSweepControlSeries), cancel);
    content.summary = analysis::SummariseSweep(content.sweepChart, content.model.u0,
                                               content.optimum ? std::optional(content.optimum->alfa) : std::nullopt);
    content.u0LimitLine = analysis::U0LimitLine(content.checks);
    // Asks for one value more than the limit, to tell a full list from an oversized one: 4000
    // swept alfas are all kept, while 4001 returned values mean too many, and the coarser grid
    // replaces them.
    std::vector<float> alfas = analysis::SweptAlfas(content.model, kMostMarginAlfas + 1);
    if (alfas.size() > kMostMarginAlfas)
        alfas = analysis::AlfaGrid(content.model);
    content.marginsAlongAlfa = analysis::MarginsAlongAlfa(content.model, alfas, AvailableCores(), cancel);
    content.eulerLine = analysis::EulerLine(content.checks, content.model);
    ModelParameters asRead;
    content.forms = analysis::CompareForms(request.design.snapshot->file, request.design.snapshot, asRead, true,
                                           AvailableCores(), cancel);

    // A given alfa wins even when the sweep found an optimum. Otherwise the optimum's alfa is put
    // into a copy of the request's design and the result is marked as coming from the sweep. With
    // neither, `design` stays empty, and the report has no response, pole map or Bode chart.
    if (request.alfaGiven) {
        content.design = AnalyseChosenDesign(request.design, fileRead, cancel);
    } else if (content.optimum) {
        content.design = AnalyseChosenDesign(analysis::WithAlfa(request.design, content.optimum->alfa), fileRead, cancel);
        content.design->fromSweep = true;
    }
    return content;
}

}  // namespace modalsynth::report
