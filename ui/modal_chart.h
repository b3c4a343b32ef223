#pragma once

#include "engine_interfaces.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QImage>

#include <array>

// The chart of the sweep: e against alfa on the left axis, the largest control
// value and its limit on the right axis. The one place that knows the chart
// component; the window and the command line both draw through it.
class ModalChart : public modalsynth::ChartSink {
public:
    static constexpr int kSeriesCount = 4;

    // Sets up `chart` (owned by its view) with titles, axes and four line series.
    explicit ModalChart(QChart* chart);

    void ClearSeries(int index) override;
    void AddPoint(int index, double x, double y, std::uint32_t colour) override;

    QLineSeries* Series(int index) const { return series_.at(static_cast<std::size_t>(index)); }
    QValueAxis* AxisBottom() const { return bottom_; }
    QValueAxis* AxisLeft() const { return left_; }
    QValueAxis* AxisRight() const { return right_; }

private:
    void Rescale();

    QChart* chart_;
    QValueAxis* bottom_;
    QValueAxis* left_;
    QValueAxis* right_;
    std::array<QLineSeries*, kSeriesCount> series_{};
};

// The chart drawn afresh into an image of the view's size, on white: what the
// view shows, whatever covers it on the screen.
QImage RenderChartImage(QChartView* view);
