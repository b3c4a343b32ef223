#pragma once

#include "design_analysis.h"
#include "thinned_curve.h"

#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <array>

// The chart of one run's step response: y(t) and z2(t) on the left axis, the
// control u(t) with the limits +u0 and -u0 on the right axis. Rows come in as
// the run makes them and are kept thinned; Publish hands them to the chart.
class ResponseChart : public modalsynth::analysis::TrajectorySink {
public:
    enum Curve { kY, kZ2, kU, kUpperLimit, kLowerLimit, kCurveCount };

    explicit ResponseChart(QChart* chart);

    // Starts a new run, drawn with the limit u0.
    void Clear(double u0);
    void Row(const modalsynth::analysis::TrajectoryRow& row) override;
    void Publish();
    // Shows curves of y, z2 and u collected elsewhere.
    void Show(const ThinnedCurve& y, const ThinnedCurve& z2, const ThinnedCurve& u);

    QLineSeries* Series(Curve curve) const { return series_[curve]; }

private:
    QChart* chart_;
    QValueAxis* time_;
    QValueAxis* output_;
    QValueAxis* control_;
    std::array<QLineSeries*, kCurveCount> series_{};
    std::array<ThinnedCurve, kCurveCount> curves_;
    double u0_ = 0;
};

// The poles in the s-plane: the triple design pole, the true closed-loop
// poles, and the line Re = -alfa.
class PoleMapChart {
public:
    explicit PoleMapChart(QChart* chart);
    void Show(const modalsynth::analysis::DesignReport& report);

private:
    QChart* chart_;
    QValueAxis* re_;
    QValueAxis* im_;
    QScatterSeries* design_;
    QScatterSeries* true_;
    QLineSeries* alfaLine_;
};
