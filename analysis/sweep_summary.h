// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/chart_recorder.h"
#include "analysis/design_analysis.h"
#include "engine/engine_interfaces.h"
#include "model/model_state.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace modalsynth::analysis {

// One point the sweep plotted: alfa with its e and umax.
struct SweptPoint {
    double alfa = 0, e = 0, umax = 0;
    bool operator==(const SweptPoint&) const = default;
};

// What a sweep's points say about its optimum and the limit u0.
struct SweepSummary {
    double u0 = 0;
    std::size_t count = 0;                 // points plotted
    std::optional<SweptPoint> last;        // the last one plotted
    // The sweep's optimum with its umax, and whether that umax exceeds u0.
    std::optional<SweptPoint> optimum;
    bool optimumBeyondU0 = false;
    // The admissible point: the largest swept alfa such that it and every
    // swept alfa before it have umax ≤ u0; none when the first one already
    // exceeds u0 (or nothing was plotted).
    std::optional<SweptPoint> admissible;
    std::optional<SweptPoint> firstBeyond;  // the first with umax > u0
    std::optional<SweptPoint> largestUmax;  // the first with the largest umax
    std::optional<SweptPoint> smallestE;    // the first with the smallest e
};

// Takes a sweep's points one at a time, in the sweep's order, and keeps only
// what the summary needs (a sweep of any length costs no memory).
class SweepSummariser {
public:
    explicit SweepSummariser(double u0) { summary_.u0 = u0; }
    void Add(const SweptPoint& point);
    // The summary, with the optimum the sweep chose (its alfa; empty: none).
    SweepSummary Summary(std::optional<float> optimumAlfa) const;

private:
    SweepSummary summary_;
    bool withinSoFar_ = true;
};

// The summary of the points a sweep plotted on `chart` (e on series 0, umax on
// series 1), for the limit u0.
SweepSummary SummariseSweep(const ChartRecorder& chart, double u0, std::optional<float> optimumAlfa);

// Passes a sweep's points on to `next` and summarises them on the way: the
// limit u0 is taken from the third series, which the sweep plots after e and
// umax of the same alfa.
class SummarisingChart : public ChartSink {
public:
    explicit SummarisingChart(ChartSink& next) : next_(next) {}
    void ClearSeries(int index) override;
    void AddPoint(int index, double x, double y, std::uint32_t colour) override;
    SweepSummary Summary(std::optional<float> optimumAlfa) const;

private:
    ChartSink& next_;
    std::optional<SweepSummariser> summariser_;
    SweptPoint pending_;
};

// The run that ended a sweep before alfa2 by not completing: its alfa and why
// (the true loop unstable, or only the Euler simulation diverging). Empty when
// the sweep went through its range, stopped on its umax bound or on a step
// that does not advance alfa. For a sweep not stopped by the user; runs that
// one alfa again.
struct FailedRun {
    float alfa = 0;
    FailureCause cause = FailureCause::Unknown;
    std::string fault;  // the fault's message, when a fault ended the run
};
std::optional<FailedRun> RunThatEndedSweep(const ModelParameters& model, const SweepSummary& summary);

// Why the run failed, in Russian words ("неустойчив сам контур", ...), and as
// a key for CSV and JSON: loop, simulation, fault or unknown.
std::string CauseText(const FailedRun& run);
const char* FailureCauseKey(const FailedRun& run);

// Whether the sweep stopped on its umax bound with alfa values of its range left.
bool StoppedOnUmaxBound(const ModelParameters& model, const SweepSummary& summary);

// Whether the sweep went through its whole range and e is smallest at its
// last value, which is the optimum: a wider range may hold a better one.
bool MinimumAtRangeEnd(const ModelParameters& model, const SweepSummary& summary);

// The Russian warnings on a sweep's result, one line each, in this order:
// the optimum beyond u0 (with the admissible point and the exact limit
// `u0LimitAlfa` when known), the line of a sweep cut short (SweepCutShort),
// umax never above u0, the minimum of e at the range's last value. Empty when
// none applies.
std::vector<std::string> SweepWarnings(const ModelParameters& model, const SweepSummary& summary,
                                       const std::optional<std::string>& cutShortLine,
                                       std::optional<double> u0LimitAlfa);

// A value with four significant digits, without exponent ("11.69", "8.434", "12.00").
std::string FourSignificantDigitsText(double value);

// The optimum beyond u0 in one line, for the chart's tooltip.
std::string OptimumBeyondU0Text(const SweepSummary& summary);

}  // namespace modalsynth::analysis
