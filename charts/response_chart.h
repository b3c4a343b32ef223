// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/design_analysis.h"
#include "charts/thinned_curve.h"
#include "charts/wrapped_legend.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>

#include <array>
#include <optional>
#include <vector>

// The chart of one run's step response: y(t) and z2(t) on the left axis, the
// control u(t) with the limits +u0 and -u0 on the right axis. Rows come in as
// the run makes them and are kept thinned; Publish hands them to the chart.
// Its title names the alfa it shows, so do its pictures.
class ResponseChart : public modalsynth::analysis::TrajectorySink {
public:
    enum Curve { kY, kZ2, kU, kUpperLimit, kLowerLimit, kCurveCount };

    explicit ResponseChart(QChart* chart);

    // Starts a new run, drawn with the limit u0, of the design for the alfa
    // written `alfaText` (AlfaText), which the title names.
    void Clear(double u0, const QString& alfaText = {});
    void Row(const modalsynth::analysis::TrajectoryRow& row) override;
    void Publish();
    // Shows curves of y, z2 and u collected elsewhere.
    void Show(const ThinnedCurve& y, const ThinnedCurve& z2, const ThinnedCurve& u);
    // Greys the chart and says in its title which alfa it still shows, while
    // that is not the alfa asked for; false makes it current again.
    void MarkNotCurrent(bool notCurrent);

    // Ranges the axes show beyond the run's own, for curves drawn over it;
    // empty: none.
    struct Extent {
        double low, high;
    };
    void Widen(std::optional<Extent> output, std::optional<Extent> control);
    // Other designs drawn with this one (the stored designs): y on the left
    // axis, u dashed on the right, each in its colour and named in the legend.
    struct Overlay {
        QString name;  // plain text
        QColor colour;
        QList<QPointF> y, u;
    };
    void ShowOverlays(const std::vector<Overlay>& overlays);
    const std::vector<QLineSeries*>& OverlaySeries() const { return overlays_; }
    const WrappedLegend& Legend() const { return *legend_; }
    // Lays the legend out anew, e.g. after series were added to the chart.
    void RefreshLegend() { legend_->Refresh(); }

    QLineSeries* Series(Curve curve) const { return series_[curve]; }
    QCategoryAxis* TimeAxis() const { return time_; }
    QCategoryAxis* OutputAxis() const { return output_; }
    QCategoryAxis* ControlAxis() const { return control_; }

private:
    // The axes around the curves, the overlays' extents and the limits.
    void FitAxes();

    QChart* chart_;
    QCategoryAxis* time_;
    QCategoryAxis* output_;
    QCategoryAxis* control_;
    WrappedLegend* legend_;
    std::array<QLineSeries*, kCurveCount> series_{};
    std::array<ThinnedCurve, kCurveCount> curves_;
    double u0_ = 0;
    std::optional<Extent> extraOutput_, extraControl_;
    QString alfaText_;
    std::vector<QLineSeries*> overlays_;  // y and u of each overlay
    // The overlays' lowest and highest y and u, which the axes take in.
    std::optional<Extent> overlayOutput_, overlayControl_;
};
