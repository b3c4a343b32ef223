// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/sweep_cut_short.h"

#include "analysis/closed_loop_poles.h"
#include "model/sweep_step.h"
#include "params/log_format.h"
#include "params/shortest_text.h"

namespace modalsynth::analysis {
namespace {

// "; моделирование (не контур) расходится с alfa=…, нужен factor ≥ …", or
// nothing when no Euler divergence up to `alfa` explains the stop.
std::string EulerPart(const ModelParameters& model, const EulerCheck& euler, float alfa)
{
    // A divergence that starts beyond the alfa where the sweep stopped cannot explain the stop:
    // one from 9 is left out when the stop was at 7.
    if (!euler.divergenceAlfa || *euler.divergenceAlfa > alfa)
        return {};
    // With a boundary of 10, a divergence from 8 is reported, and one from 10 or 12 is not.
    // Without a boundary the divergence is reported.
    const std::optional<double> boundary = StabilityBoundary(model);
    if (boundary && *euler.divergenceAlfa >= *boundary)
        return {};  // the loop itself is unstable there
    std::string part = FormatLine("; моделирование (не контур) расходится с alfa=%.3f", {*euler.divergenceAlfa});
    if (euler.factorNeeded)
        part += ", нужен factor ≥ " + std::to_string(*euler.factorNeeded) + " (сейчас " +
                std::to_string(model.factor) + ")";
    return part;
}

}  // namespace

std::optional<CutShort> SweepCutShort(const ModelParameters& model, const SweepSummary& summary,
                                      const std::optional<FailedRun>& failedRun, const EulerCheck& euler)
{
    // The failed run is tested first and supplies the alfa and reason alone; the summary is read
    // only when there is none.
    if (failedRun)
        return CutShort{failedRun->alfa, FailureCauseKey(*failedRun),
                        FormatLine("Внимание: перебор оборван при alfa=%.3f: расчет не дошел до tfinite — ",
                                   {failedRun->alfa}) +
                            CauseText(*failedRun) + EulerPart(model, euler, failedRun->alfa)};
    // This is true only when a last point exists, so the reads of summary.last below need no check
    // of their own.
    if (!StoppedOnUmaxBound(model, summary))
        return std::nullopt;
    // Points hold alfa as double, while CutShort and EulerPart take it as float.
    const auto alfa = static_cast<float>(summary.last->alfa);
    return CutShort{alfa, "umax_bound",
                    FormatLine("Внимание: перебор оборван при alfa=%.3f: umax=%.3f больше границы перебора ",
                               {summary.last->alfa, summary.last->umax}) +
                        ShortestText(kSweepControlStopBound) + FormatLine(", alfa до alfa2=%.3f не рассчитаны",
                                                                          {model.alfa2}) +
                        EulerPart(model, euler, alfa)};
}

}  // namespace modalsynth::analysis
