#include "design_analysis.h"

#include "coefficients.h"
#include "step_response_passes.h"

#include <algorithm>

namespace modalsynth::analysis {
namespace {

// Hands each completed pass to the metrics and the sink as a row.
class RowObserver {
public:
    RowObserver(MetricsAccumulator& metrics, TrajectorySink* sink) : metrics_(metrics), sink_(sink) {}

    void Start() { Report({0, 0, 0, 0}); }
    void Pass(float t, float y, float z2, float u, float E)
    {
        Report({t, y, z2, u});
        lastE = E;
        ++passes;
    }

    std::int64_t passes = 0;
    float lastE = 0;

private:
    void Report(const TrajectoryRow& row)
    {
        metrics_.Add(row);
        if (sink_ != nullptr)
            sink_->Row(row);
    }
    MetricsAccumulator& metrics_;
    TrajectorySink* sink_;
};

}  // namespace

DesignReport AnalyseDesign(const ModelParameters& model, float alfa, TrajectorySink* trajectory, std::stop_token cancel)
{
    DesignReport report;
    report.alfa = alfa;
    ComputeCoefficientsInto(model, alfa, report.coefficients);

    MetricsAccumulator metrics(model.dt);
    RowObserver rows(metrics, trajectory);
    rows.Start();
    try {
        ResponseResult result{};
        report.completed = RunStepResponsePasses(model, report.coefficients, result, cancel, rows);
        report.end = report.completed ? kEndTfinite : kEndDiverged;
        report.metrics = metrics.Metrics();
        if (report.completed) {
            report.metrics.iae = rows.lastE;
            report.metrics.e = result.e;
        }
    } catch (const RunCancelled&) {
        throw;
    } catch (const std::exception& fault) {
        report.end = fault.what();
        report.fault = std::current_exception();
        report.metrics = metrics.Metrics();
    }
    report.passes = rows.passes;

    report.designPoles.assign(3, DescribePole({-static_cast<double>(alfa), 0}));
    for (const std::complex<double>& pole : TrueClosedLoopPoles(model, report.coefficients))
        report.closedLoopPoles.push_back(DescribePole(pole));
    if (!report.closedLoopPoles.empty()) {
        const double largest = std::max_element(report.closedLoopPoles.begin(), report.closedLoopPoles.end(),
                                                [](const Pole& a, const Pole& b) { return a.re < b.re; })->re;
        report.trueDegreeOfStability = -largest;
        report.stable = largest < 0;
    }
    report.stabilityBoundaryAlfa = StabilityBoundary(model);
    report.eulerSpectralRadius = EulerSpectralRadius(model, report.coefficients);
    if (!report.completed) {
        if (!report.stable)
            report.failureCause = FailureCause::UnstableLoop;
        else if (report.eulerSpectralRadius && *report.eulerSpectralRadius > 1)
            report.failureCause = FailureCause::UnstableSimulation;
        else if (!report.fault)
            report.failureCause = FailureCause::Unknown;  // a fault speaks for itself
    }
    return report;
}

}  // namespace modalsynth::analysis
