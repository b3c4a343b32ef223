// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/sweep_summary.h"

#include "params/log_format.h"
#include "model/sweep_step.h"

#include <algorithm>
#include <cmath>

namespace modalsynth::analysis {
namespace {

// The alfa the sweep would have run after its last point; empty when its
// range ends there or a step no longer advances alfa.
std::optional<float> NextSweptAlfa(const ModelParameters& model, const SweepSummary& summary)
{
    // With no point recorded, the next alfa is the range's first, so a failure of the very first
    // run can still be found.
    const float next = summary.last ? NextSweepAlfa(static_cast<float>(summary.last->alfa), model.alfastep)
                                    : model.alfa1;
    // The end alfa2 is excluded. The negated comparisons also treat a NaN as the end, and the
    // second one catches a step lost in float rounding, which would return the same alfa again.
    if (!(next < model.alfa2) || (summary.last && !(next > static_cast<float>(summary.last->alfa))))
        return std::nullopt;
    return next;
}

std::string BeyondU0Line(const SweepSummary& summary, std::optional<double> u0LimitAlfa)
{
    // The optimum must be set; SweepWarnings ensures it by testing optimumBeyondU0, which is false
    // without one.
    const SweptPoint& optimum = *summary.optimum;
    std::string line = FormatLine("Внимание: при alfaопт=%.3f umax=%.3f > u0=%.3f; ",
                                  {optimum.alfa, optimum.umax, summary.u0});
    if (const std::optional<SweptPoint>& admissible = summary.admissible)
        line += FormatLine("наибольшая допустимая из перебора alfa=%.3f (e=%.5f, umax=%.3f)",
                           {admissible->alfa, admissible->e, admissible->umax});
    else
        line += "допустимых (umax ≤ u0) в начале перебора нет";
    if (u0LimitAlfa)
        line += "; umax = u0 при alfa=" + FourSignificantDigitsText(*u0LimitAlfa);
    return line;
}

}  // namespace

void SweepSummariser::Add(const SweptPoint& point)
{
    SweepSummary& s = summary_;
    // The strict comparison keeps the earliest of equal points: e = 0.5 at alfa 3 and again at 4
    // leaves alfa 3.
    if (!s.smallestE || point.e < s.smallestE->e)
        s.smallestE = point;
    if (!s.largestUmax || point.umax > s.largestUmax->umax)
        s.largestUmax = point;
    if (!s.firstBeyond && point.umax > s.u0)
        s.firstBeyond = point;
    // Admissible while every point so far is within the limit (a NaN is not).
    withinSoFar_ = withinSoFar_ && point.umax <= s.u0;
    // This follows the unbroken start of the sweep. With u0 = 10 and umax of 8, 9, 11, 9 it stays
    // at the second point, though the fourth is within the limit again.
    if (withinSoFar_)
        s.admissible = point;
    s.last = point;
    ++s.count;
}

SweepSummary SweepSummariser::Summary(std::optional<float> optimumAlfa) const
{
    SweepSummary s = summary_;
    // The sweep's rule picks the first point beyond u0 or the smallest e.
    if (optimumAlfa) {
        // The stored alfa is narrowed to float so that it can equal the given one exactly. If
        // neither candidate matches, the optimum stays empty.
        for (const std::optional<SweptPoint>& candidate : {s.firstBeyond, s.smallestE})
            if (candidate && static_cast<float>(candidate->alfa) == *optimumAlfa) {
                s.optimum = candidate;
                break;
            }
    }
    s.optimumBeyondU0 = s.optimum && s.optimum->umax > s.u0;
    return s;
}

// Replays recorded series through SweepSummariser, so a finished chart and a live one are judged
// by the same rules. Points are paired by index, and the unpaired tail of a longer series is
// ignored.
SweepSummary SummariseSweep(const ChartRecorder& chart, double u0, std::optional<float> optimumAlfa)
{
    const std::vector<ChartPoint>& errors = chart.Series(kSweepErrorSeries);
    const std::vector<ChartPoint>& controls = chart.Series(kSweepControlSeries);
    SweepSummariser summariser(u0);
    for (std::size_t i = 0; i < errors.size() && i < controls.size(); ++i)
        summariser.Add({errors[i].x, errors[i].y, controls[i].y});
    return summariser.Summary(optimumAlfa);
}

void SummarisingChart::ClearSeries(int index)
{
    // Clearing the error series starts a new summary; the next limit point then creates a
    // summariser with its own u0.
    if (index == kSweepErrorSeries)
        summariser_.reset();
    next_.ClearSeries(index);
}

// Assembles one swept point from three calls, which must come in the order error, control, limit.
// The error call sets alfa and e and zeroes umax, the control call fills umax, and the limit call
// hands the point over. Every call is also passed on to the next chart.
void SummarisingChart::AddPoint(int index, double x, double y, std::uint32_t colour)
{
    if (index == kSweepErrorSeries)
        pending_ = {x, y, 0};
    else if (index == kSweepControlSeries)
        pending_.umax = y;
    else if (index == kSweepLimitSeries) {
        // The first limit value serves as u0 until the error series is cleared; later ones only
        // complete their points.
        if (!summariser_)
            summariser_.emplace(y);
        summariser_->Add(pending_);
    }
    next_.AddPoint(index, x, y, colour);
}

SweepSummary SummarisingChart::Summary(std::optional<float> optimumAlfa) const
{
    return summariser_ ? summariser_->Summary(optimumAlfa) : SweepSummary{};
}

std::string CauseText(const FailedRun& run)
{
    // A fault text outranks the cause, in the same order as in FailureCauseKey, so the wording and
    // the key agree.
    if (!run.fault.empty())
        return "сбой расчета: " + run.fault;
    switch (run.cause) {
    case FailureCause::UnstableLoop: return "неустойчив сам контур";
    case FailureCause::UnstableSimulation: return "контур устойчив, расходится моделирование (увеличьте factor)";
    case FailureCause::None:
    case FailureCause::Unknown: break;
    }
    return "причина не установлена";
}

const char* FailureCauseKey(const FailedRun& run)
{
    if (!run.fault.empty())
        return "fault";
    switch (run.cause) {
    case FailureCause::UnstableLoop: return "loop";
    case FailureCause::UnstableSimulation: return "simulation";
    case FailureCause::None:
    case FailureCause::Unknown: break;
    }
    return "unknown";
}

// Finds the run that ended the sweep by analysing the alfa after the last recorded point again. If
// that run completes, no failure is reported.
std::optional<FailedRun> RunThatEndedSweep(const ModelParameters& model, const SweepSummary& summary)
{
    // A last umax above the stop bound already accounts for the end, so no model run is spent on
    // it.
    if (summary.last && summary.last->umax > kSweepControlStopBound)
        return std::nullopt;
    const std::optional<float> next = NextSweptAlfa(model, summary);
    if (!next)
        return std::nullopt;
    const DesignReport report = AnalyseDesign(model, *next);
    if (report.completed)
        return std::nullopt;
    return FailedRun{*next, report.failureCause, report.fault ? report.end : std::string()};
}

bool StoppedOnUmaxBound(const ModelParameters& model, const SweepSummary& summary)
{
    // An alfa must be left to run: passing the bound on the last point of the range cuts nothing
    // off.
    return summary.last && summary.last->umax > kSweepControlStopBound && NextSweptAlfa(model, summary);
}

bool MinimumAtRangeEnd(const ModelParameters& model, const SweepSummary& summary)
{
    // The last point must be both the chosen optimum and the smallest e, since the optimum may
    // instead be the first point beyond u0. The range must also be used up, or a sweep cut short
    // would pass for one.
    return summary.last && summary.optimum && *summary.optimum == *summary.last &&
           summary.smallestE == summary.last && !NextSweptAlfa(model, summary);
}

std::vector<std::string> SweepWarnings(const ModelParameters& model, const SweepSummary& summary,
                                       const std::optional<std::string>& cutShortLine,
                                       std::optional<double> u0LimitAlfa)
{
    std::vector<std::string> lines;
    if (summary.optimumBeyondU0)
        lines.push_back(BeyondU0Line(summary, u0LimitAlfa));
    if (cutShortLine)
        lines.push_back(*cutShortLine);
    // A largest umax exists only if there was a point, so an empty sweep gets no such warning.
    if (summary.largestUmax && !summary.firstBeyond)
        lines.push_back(FormatLine("Внимание: umax ни при одном alfa перебора не превысил u0=%.3f "
                                   "(наибольший umax=%.3f при alfa=%.3f): ограничение не повлияло на alfaопт",
                                   {summary.u0, summary.largestUmax->umax, summary.largestUmax->alfa}));
    if (MinimumAtRangeEnd(model, summary))
        lines.push_back(FormatLine("Внимание: минимум e=%.5f достигнут на последнем alfa=%.3f перебора; "
                                   "оптимум может лежать за alfa2=%.3f",
                                   {summary.last->e, summary.last->alfa, model.alfa2}));
    return lines;
}

std::string FourSignificantDigitsText(double value)
{
    // Zero and non-finite values have no usable power of ten, so they take magnitude 0 and thus
    // three decimals.
    const int magnitude = value == 0 || !std::isfinite(value)
                              ? 0
                              : static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // The decimals are 3 minus the power of ten: 8.2512 gives 8.251, 123.44 gives 123.4 and
    // 0.012344 gives 0.01234. From 10000 up the clamp leaves no decimals, so all the integer
    // digits are shown.
    return FormatLine("%." + std::to_string(std::clamp(3 - magnitude, 0, 20)) + "f", {value});
}

std::string OptimumBeyondU0Text(const SweepSummary& summary)
{
    if (!summary.optimumBeyondU0)
        return std::string();
    return FormatLine("alfaопт=%.3f нарушает ограничение: umax=%.3f > u0=%.3f",
                      {summary.optimum->alfa, summary.optimum->umax, summary.u0});
}

}  // namespace modalsynth::analysis
