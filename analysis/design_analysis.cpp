// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/design_analysis.h"

#include "model/coefficients.h"
#include "analysis/design_run.h"

#include <algorithm>
#include <utility>

namespace modalsynth::analysis {

DesignReport AnalyseDesign(const ModelParameters& model, float alfa, TrajectorySink* trajectory, std::stop_token cancel)
{
    DesignReport report;
    report.alfa = alfa;
    // Comes before the run, so a fault of the coefficients leaves the function before any row
    // reaches the sink.
    ComputeCoefficientsInto(model, alfa, report.coefficients);

    RunRecord run = RunDesign(model, report.coefficients, trajectory, cancel);
    report.completed = run.completed;
    report.end = std::move(run.end);
    report.fault = run.fault;
    report.passes = run.passes;
    report.metrics = run.metrics;

    for (const std::complex<double>& pole : DesignPoles(model, alfa))
        report.designPoles.push_back(DescribePole(pole));
    for (const std::complex<double>& pole : TrueClosedLoopPoles(model, report.coefficients))
        report.closedLoopPoles.push_back(DescribePole(pole));
    // Without poles the degree of stability stays empty and stable stays false.
    if (!report.closedLoopPoles.empty()) {
        // The pole with the largest real part decides: real parts of -3 and -0.5 give -0.5, so a
        // degree of 0.5 and a stable loop. A largest part of exactly 0 counts as not stable.
        const double largest = std::max_element(report.closedLoopPoles.begin(), report.closedLoopPoles.end(),
                                                [](const Pole& a, const Pole& b) { return a.re < b.re; })->re;
        report.trueDegreeOfStability = -largest;
        report.stable = largest < 0;
    }
    report.stabilityBoundaryAlfa = StabilityBoundary(model);
    report.eulerSpectralRadius = EulerSpectralRadius(model, report.coefficients);
    // The true loop is judged first, so the simulation is named as the cause only for a stable
    // loop whose spectral radius exceeds 1, such as 1.02. A fault that neither explains leaves the
    // cause at None.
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
