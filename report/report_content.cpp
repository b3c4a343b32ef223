#include "report_content.h"

#include "number_text.h"
#include "parameter_warnings.h"
#include "parameters_json.h"
#include "plant_input_loop.h"
#include "response_analyses.h"
#include "response_json.h"
#include "step_response.h"

#include <chrono>
#include <ctime>

namespace modalsynth::report {
namespace {

// Passes every line on to the front end's log and keeps it.
class KeptLog : public LogSink {
public:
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

// Keeps every row of a run.
class KeptRows : public analysis::TrajectorySink {
public:
    explicit KeptRows(std::vector<analysis::TrajectoryRow>& rows) : rows_(rows) {}
    void Row(const analysis::TrajectoryRow& row) override { rows_.push_back(row); }

private:
    std::vector<analysis::TrajectoryRow>& rows_;
};

// A sweep the caller may stop; the sweep then ends as its other stops do.
class StoppableEvents : public EventPump {
public:
    explicit StoppableEvents(std::stop_token cancel) : cancel_(std::move(cancel)) {}
    void Checkpoint() override {}
    bool StopRequested() const override { return cancel_.stop_requested(); }

private:
    std::stop_token cancel_;
};

std::string LocalTimeNow()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

ReportDesign AnalyseChosenDesign(const ModelParameters& model, float alfa,
                                 const std::optional<std::filesystem::path>& fileRead, std::stop_token cancel)
{
    ReportDesign design;
    KeptRows rows(design.trajectory);
    design.analysis = analysis::AnalyseDesign(model, alfa, &rows, cancel);
    design.margins = analysis::DesignMargins(model, design.analysis.coefficients);
    design.clipped = analysis::AnalyseClippedDesign(model, alfa, nullptr, cancel);
    design.spread = analysis::AnalyseSpread(model, alfa, analysis::SpreadOptions{}, cancel);
    nlohmann::json more = {{"margins", cli::MarginsJson(design.margins)},
                           {"saturated", cli::SaturatedJson(design.clipped)},
                           {"spread", cli::SpreadJson(design.spread)}};
    more.update(cli::ParametersJson(model, fileRead));
    design.json = cli::ResponseJson(design.analysis, more);
    return design;
}

}  // namespace

ReportContent ComputeReport(const ReportRequest& request, LogSink& log,
                            const std::function<void(const ParameterSnapshot&)>& onParameterText,
                            std::stop_token cancel)
{
    ReportContent content;
    content.version = MODALSYNTH_VERSION;
    content.createdAt = LocalTimeNow();
    content.parameterFile = std::filesystem::absolute(request.parameterFile);

    KeptLog kept(log);
    SynthesisEngine engine(request.parameterFile, kept);
    std::optional<std::filesystem::path> fileRead;
    engine.onParameterText = [&](const ParameterSnapshot& snapshot) {
        fileRead = cli::FileRead(snapshot);
        if (fileRead)
            content.parameterBytes = snapshot.text;
        content.warnings = ParameterWarnings(snapshot, DecimalSeparator());
        if (onParameterText)
            onParameterText(snapshot);
    };
    StoppableEvents events(cancel);
    engine.SweepCommand(content.sweepChart, events);
    if (cancel.stop_requested())
        throw RunCancelled();
    content.sweepLog = std::move(kept.lines);
    content.model = engine.Parameters();
    content.optimum = engine.sweepOptimum;
    content.checks = analysis::CheckSweep(content.model, cancel);
    content.u0LimitLine = analysis::U0LimitLine(content.checks);
    content.eulerLine = analysis::EulerLine(content.checks, content.model);

    const std::optional<float> alfa =
        request.alfa ? request.alfa : content.optimum ? std::optional(content.optimum->alfa) : std::nullopt;
    if (alfa) {
        content.design = AnalyseChosenDesign(content.model, *alfa, fileRead, cancel);
        content.design->fromSweep = !request.alfa;
    }
    return content;
}

}  // namespace modalsynth::report
