#pragma once

#include "engine_interfaces.h"
#include "thinned_curve.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QTimer>

#include <array>
#include <chrono>

// The chart of the sweep: e against alfa on the left axis, the largest control
// value and its limit on the right axis. The one place that knows the chart
// component; the window and the command line both draw through it.
//
// Points are collected as they come and handed to the chart in batches, at
// most once a frame (kFrameInterval) while they keep coming, so adding N
// points costs O(N) however long the sweep; Publish hands over the rest.
class ModalChart : public modalsynth::ChartSink {
public:
    static constexpr int kSeriesCount = 4;
    static constexpr std::chrono::milliseconds kFrameInterval{40};

    // Sets up `chart` (owned by its view) with titles, axes and four line series.
    explicit ModalChart(QChart* chart);

    void ClearSeries(int index) override;
    void AddPoint(int index, double x, double y, std::uint32_t colour) override;

    // Shows every point added so far, now.
    void Publish();
    // Marks the chosen optimum on the e curve; emptying the e series removes it.
    void MarkOptimum(double alfa, double e);
    QScatterSeries* OptimumMarker() const { return optimum_; }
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

    QChart* chart_;
    QValueAxis* bottom_;
    QValueAxis* left_;
    QValueAxis* right_;
    std::array<QLineSeries*, kSeriesCount> series_{};
    QScatterSeries* optimum_;
    std::array<SeriesData, kSeriesCount> curves_;
    QValueAxis niceRange_;
    QTimer frame_;
};
