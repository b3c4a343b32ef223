// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/chart_overlay_text.h"
#include "engine/engine_interfaces.h"
#include "analysis/sweep_checks.h"
#include "analysis/sweep_summary.h"
#include "charts/thinned_curve.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QCategoryAxis>
#include <QTimer>

#include <array>
#include <chrono>
#include <optional>
#include <utility>

// The chart of the sweep: e against alfa on the left axis, the largest control
// value and its limit on the right axis. The one place that knows the chart
// component; the window and the command line both draw through it.
//
// A legend of its own below the plot names what is drawn (the chart's own
// legend stays hidden), and one grid, the left axis's, lies under both axes.
// The u axis spans what matters around u0: when some umax exceeds
// kNearU0Factor·u0, it ends there and the points beyond are marked at its
// top edge; a label above the plot switches to the full range and back.
//
// Points are collected as they come and handed to the chart in batches, at
// most once a frame (kFrameInterval) while they keep coming, so adding N
// points costs O(N) however long the sweep; Publish hands over the rest.
class ModalChart : public modalsynth::ChartSink {
public:
    static constexpr int kSeriesCount = 4;
    static constexpr std::chrono::milliseconds kFrameInterval{40};
    static constexpr double kNearU0Factor = 2;

    // Sets up `chart` (owned by its view) with titles, axes and four line series.
    explicit ModalChart(QChart* chart);

    void ClearSeries(int index) override;
    void AddPoint(int index, double x, double y, std::uint32_t colour) override;

    // Shows every point added so far, now.
    void Publish();
    // Marks the chosen optimum on the e curve; emptying the e series removes it.
    void MarkOptimum(double alfa, double e);
    QScatterSeries* OptimumMarker() const { return optimum_; }
    // Marks the sweep's checks: a thin dashed vertical line at the exact u0
    // limit, and a light shading from the first Euler-divergent alfa to the
    // last swept one; each only where it exists. Emptying the e series
    // removes them.
    void ShowSweepChecks(const modalsynth::analysis::SweepChecks& checks);
    QLineSeries* U0LimitLine() const { return u0Limit_; }
    QAreaSeries* EulerDivergenceShade() const { return eulerShade_; }
    // Where the optimum breaks the limit u0 (summary.optimumBeyondU0): the
    // optimum marker turns red with a tooltip that says so, and the
    // admissible point is marked on the e curve. Emptying the e series
    // removes both.
    void ShowLimit(const modalsynth::analysis::SweepSummary& summary);
    QScatterSeries* AdmissibleMarker() const { return admissible_; }
    // The text shown while the pointer rests on a mark; empty for none.
    QString HoverText(const QAbstractSeries* mark) const;

    // The full range of the u axis, or the range around u0 (the default).
    void ShowFullURange(bool full);
    bool FullURange() const { return fullURange_; }
    // The umax points beyond the u axis, marked at its top edge.
    QScatterSeries* BeyondScaleMarks() const { return beyondScale_; }
    // The label that switches the u axis's range; shown while some umax is beyond kNearU0Factor·u0.
    ClickableText* URangeSwitch() const { return uRangeSwitch_; }
    const LegendText& Legend() const { return *legend_; }
    // How many points were added to a series (it may draw fewer).
    std::size_t PointCount(int index) const { return CurveOf(index).Count(); }

    QLineSeries* Series(int index) const { return series_.at(static_cast<std::size_t>(index)); }
    QValueAxis* AxisBottom() const { return bottom_; }
    QValueAxis* AxisLeft() const { return left_; }
    QValueAxis* AxisRight() const { return right_; }

private:
    struct SeriesData {
        ThinnedCurve points;
        std::uint32_t colour = 0;
        bool changed = false;
    };
    const ThinnedCurve& CurveOf(int index) const { return curves_.at(static_cast<std::size_t>(index)).points; }
    void Changed(int index);
    void Rescale();
    void DrawMarks();
    void MarkBeyondScale(double uAxisFullHigh, bool farAboveU0);
    void UpdateLegend();
    void PlaceTexts();
    void ShowHover(const QAbstractSeries* mark, bool hovered);

    QChart* chart_;
    QCategoryAxis* bottom_;
    QCategoryAxis* left_;
    QCategoryAxis* right_;
    std::array<QLineSeries*, kSeriesCount> series_{};
    QScatterSeries* optimum_;
    QLineSeries* u0Limit_;
    QAreaSeries* eulerShade_;
    std::optional<double> u0LimitAlfa_;
    std::optional<std::pair<double, double>> eulerRange_;
    QScatterSeries* admissible_;
    QScatterSeries* beyondScale_;
    QString optimumHover_, beyondScaleHover_;
    bool fullURange_ = false;
    int baseBottomMargin_ = 0;
    LegendText* legend_;
    ClickableText* uRangeSwitch_;
    std::array<SeriesData, kSeriesCount> curves_;
    QTimer frame_;
    QObject connections_;  // the context of the chart's signals to this object: ends them first
};
