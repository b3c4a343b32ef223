// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/design_analysis.h"
#include "charts/wrapped_legend.h"
#include "charts/zoomable_chart_view.h"

#include <QGraphicsSimpleTextItem>
#include <QRectF>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>

#include <array>
#include <iterator>
#include <vector>

// The poles in the s-plane: the design poles of the pattern, the true closed-loop
// poles, the line Re = -alfa and the rays of constant damping ζ = 0.5 and
// 0.7 from the origin, labelled, the labels never over each other. Both axes
// have the same scale, so a circle stays a circle and the rays' angles are
// true, and each has at least two nice ticks. It shows all poles, or only
// the dominant ones, and zooms about a point (the mouse wheel) or into a
// region, keeping the scales equal; in a ZoomableChartView, the view's zoom
// is this one.
class PoleMapChart {
public:
    enum class Fit {
        AllPoles,       // every pole, the design pole and the origin
        DominantPoles,  // the poles nearest the imaginary axis (DominantBox)
    };
    static constexpr double kRayDampings[] = {0.5, 0.7};

    explicit PoleMapChart(QChart* chart);

    // Shows the design's poles, fitted as the current Fit says.
    void Show(const modalsynth::analysis::DesignReport& report);
    // The poles of other designs (the stored designs), in their colours and
    // named in the legend: the design poles as squares, the true poles as
    // circles. Fitted as the current Fit says.
    struct Overlay {
        QString name;  // plain text
        QColor colour;
        QList<QPointF> design, truePoles;
    };
    void ShowOverlays(const std::vector<Overlay>& overlays);
    const std::vector<QScatterSeries*>& OverlaySeries() const { return overlays_; }

    // Fits the poles anew; any zoom is dropped.
    void SetFit(Fit fit);
    // Zooms in by `factor` (out when below 1) about `at`, a position in the
    // chart's coordinates; the value under it stays under it.
    void ZoomAt(QPointF at, double factor);
    // Shows at least the region that `area` (in the chart's coordinates) covers.
    void ZoomTo(const QRectF& area);

    // What the axes show: x the real parts, y the imaginary parts.
    QRectF Shown() const;
    QCategoryAxis* ReAxis() const { return re_; }
    QCategoryAxis* ImAxis() const { return im_; }
    const QGraphicsSimpleTextItem* RayLabel(std::size_t i) const { return rayLabels_.at(i); }
    const WrappedLegend& Legend() const { return *legend_; }

private:
    // The zoom of a ZoomableChartView showing this chart: the calls above,
    // and the reset to the current Fit.
    ZoomableChartView::Zoomer Zooming();
    void LayOut();
    void PlaceRayLabels();
    QRectF FittedBox() const;

    QChart* chart_;
    QCategoryAxis* re_;
    QCategoryAxis* im_;
    WrappedLegend* legend_;
    QScatterSeries* design_;
    QScatterSeries* true_;
    QLineSeries* alfaLine_;
    std::array<QLineSeries*, std::size(kRayDampings)> rays_{};
    std::array<QGraphicsSimpleTextItem*, std::size(kRayDampings)> rayLabels_{};
    std::vector<QPointF> poles_;
    QList<QPointF> designPoles_;  // the pattern's three
    std::vector<QScatterSeries*> overlays_;
    std::vector<QPointF> overlayPoles_;
    double alfa_ = 0;
    Fit fit_ = Fit::AllPoles;
    QRectF wanted_;       // the region asked for; the axes show it widened to equal scales
    QSizeF laidOutFor_;   // the plot area LayOut last worked for
};

// The box around the poles nearest the imaginary axis and the origin: the
// poles whose distance from the axis is at most twice the nearest one's.
QRectF DominantBox(const std::vector<QPointF>& poles);
