// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/pole_map_chart.h"

#include "charts/chart_style.h"

#include <QGraphicsScene>
#include <QtCharts/QLegendMarker>

#include <algorithm>
#include <cmath>

namespace {

// The smallest box holding the points, widened by a margin on every side;
// never empty.
QRectF BoxAround(const std::vector<QPointF>& points, double marginFraction)
{
    double left = 0, right = 0, bottom = 0, top = 0;  // the origin is always in
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        bottom = std::min(bottom, p.y());
        top = std::max(top, p.y());
    }
    const double margin = std::max({right - left, top - bottom, 1e-9}) * marginFraction;
    return QRectF(QPointF(left - margin, bottom - margin), QPointF(right + margin, top + margin));
}

// A tick at least every this many pixels, and at least this many intervals on each axis.
constexpr double kTickPixels = 70;
constexpr double kFewestIntervals = 4;

// The fractions of the way along the part of a ray inside the region shown
// that a label may stand at, tried in order.
constexpr double kLabelPlaces[] = {0.8, 0.65, 0.5, 0.35, 0.2};

}  // namespace

QRectF DominantBox(const std::vector<QPointF>& poles)
{
    double nearest = HUGE_VAL;
    for (const QPointF& p : poles)
        nearest = std::min(nearest, std::fabs(p.x()));
    std::vector<QPointF> dominant;
    for (const QPointF& p : poles)
        if (std::fabs(p.x()) <= 2 * nearest)
            dominant.push_back(p);
    return BoxAround(dominant, 0.15);
}

PoleMapChart::PoleMapChart(QChart* chart) : chart_(chart)
{
    SetUpChart(chart_, QStringLiteral("Полюса"));
    re_ = AddAxis(chart_, QStringLiteral("Re s"), Qt::AlignBottom);
    im_ = AddAxis(chart_, QStringLiteral("Im s"), Qt::AlignLeft);
    alfaLine_ = new QLineSeries(chart_);
    alfaLine_->setName(QStringLiteral("Re = -alfa"));
    alfaLine_->setPen(QPen(QColor(160, 160, 160), 1, Qt::DashLine));
    design_ = new QScatterSeries(chart_);
    design_->setName(QStringLiteral("по замыслу"));
    design_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    design_->setColor(QColor(255, 0, 0));
    design_->setMarkerSize(12);
    true_ = new QScatterSeries(chart_);
    true_->setName(QStringLiteral("с измерительными звеньями"));
    true_->setColor(QColor(0, 0, 255));
    true_->setMarkerSize(9);
    std::vector<QXYSeries*> all{alfaLine_};
    for (std::size_t i = 0; i < rays_.size(); ++i) {
        rays_[i] = new QLineSeries(chart_);
        rays_[i]->setName(QStringLiteral("ζ = %1").arg(kRayDampings[i]));
        rays_[i]->setPen(QPen(QColor(120, 120, 120), 1, Qt::DotLine));
        all.push_back(rays_[i]);
        rayLabels_[i] = new QGraphicsSimpleTextItem(rays_[i]->name(), chart_);
        rayLabels_[i]->setBrush(QColor(90, 90, 90));
        rayLabels_[i]->setZValue(10);
    }
    all.push_back(design_);
    all.push_back(true_);
    for (QXYSeries* series : all) {
        chart_->addSeries(series);
        series->attachAxis(re_);
        series->attachAxis(im_);
    }
    for (QLineSeries* ray : rays_)
        chart_->legend()->markers(ray).front()->setVisible(false);
    legend_ = new WrappedLegend(chart_);
    // The plot area changes with the window and with the labels' widths;
    // equal scales are kept for the area there is.
    QObject::connect(chart_, &QChart::plotAreaChanged, chart_, [this] { LayOut(); });
    wanted_ = FittedBox();
    LayOut();
    if (chart_->scene() != nullptr)
        for (QGraphicsView* view : chart_->scene()->views())
            if (auto* zoomable = qobject_cast<ZoomableChartView*>(view))
                zoomable->SetZoomer(Zooming());
}

void PoleMapChart::Show(const modalsynth::analysis::DesignReport& report)
{
    poles_.clear();
    QList<QPointF> shown;
    for (const modalsynth::analysis::Pole& pole : report.closedLoopPoles) {
        poles_.emplace_back(pole.re, pole.im);
        shown.append({pole.re, pole.im});
    }
    alfa_ = report.alfa;
    true_->replace(shown);
    designPoles_.clear();
    for (const modalsynth::analysis::Pole& pole : report.designPoles)
        designPoles_.append({pole.re, pole.im});
    design_->replace(designPoles_);
    SetFit(fit_);
}

void PoleMapChart::SetFit(Fit fit)
{
    fit_ = fit;
    wanted_ = FittedBox();
    laidOutFor_ = {};
    LayOut();
}

QRectF PoleMapChart::FittedBox() const
{
    if (fit_ == Fit::DominantPoles && !poles_.empty())
        return DominantBox(poles_);
    std::vector<QPointF> all = poles_;
    all.emplace_back(-alfa_, 0);
    all.insert(all.end(), designPoles_.begin(), designPoles_.end());
    all.insert(all.end(), overlayPoles_.begin(), overlayPoles_.end());
    return BoxAround(all, 0.1);
}

void PoleMapChart::ZoomTo(const QRectF& area)
{
    wanted_ = QRectF(chart_->mapToValue(area.topLeft(), true_), chart_->mapToValue(area.bottomRight(), true_)).normalized();
    laidOutFor_ = {};
    LayOut();
}

ZoomableChartView::Zoomer PoleMapChart::Zooming()
{
    return {[this](const QRectF& area) { ZoomTo(area); }, [this](QPointF at, double factor) { ZoomAt(at, factor); },
            [this] { SetFit(fit_); }};
}

void PoleMapChart::ZoomAt(QPointF at, double factor)
{
    const QPointF value = chart_->mapToValue(at, true_);
    const QRectF shown = Shown();
    wanted_ = QRectF(value + (shown.topLeft() - value) / factor, value + (shown.bottomRight() - value) / factor);
    laidOutFor_ = {};
    LayOut();
}

QRectF PoleMapChart::Shown() const
{
    return QRectF(QPointF(re_->min(), im_->min()), QPointF(re_->max(), im_->max()));
}

void PoleMapChart::LayOut()
{
    const QRectF plot = chart_->plotArea();
    const QSizeF size(std::max(1.0, plot.width()), std::max(1.0, plot.height()));
    if (size == laidOutFor_)
        return;  // settled: only a new area or a new region needs a new layout
    laidOutFor_ = size;
    // One value per pixel on both axes, enough for the region asked for.
    const double perPixel = std::max(wanted_.width() / size.width(), wanted_.height() / size.height());
    const QPointF centre = wanted_.center();
    const double halfRe = perPixel * size.width() / 2, halfIm = perPixel * size.height() / 2;
    // One step on both axes, fine enough that the shorter one still has ticks.
    const double shorter = std::min(size.width(), size.height());
    const NiceStep tick = NiceStepAtLeast(perPixel * std::min(kTickPixels, shorter / kFewestIntervals));
    SetScale(re_, centre.x() - halfRe, centre.x() + halfRe, tick);
    SetScale(im_, centre.y() - halfIm, centre.y() + halfIm, tick);
    alfaLine_->replace({{-alfa_, im_->min()}, {-alfa_, im_->max()}});

    // Each ray leaves the origin at the angle arccos(ζ) from the negative real
    // axis, up and down, and reaches beyond the shown region.
    const QRectF shown = Shown();
    const double reach = 2 * (std::hypot(shown.left(), shown.top()) + std::hypot(shown.right(), shown.bottom()) +
                              std::hypot(shown.left(), shown.bottom()) + std::hypot(shown.right(), shown.top()));
    for (std::size_t i = 0; i < rays_.size(); ++i) {
        const QPointF direction(-kRayDampings[i], std::sqrt(1 - kRayDampings[i] * kRayDampings[i]));
        rays_[i]->replace({direction * reach, {0, 0}, QPointF(direction.x(), -direction.y()) * reach});
    }
    PlaceRayLabels();
}

// Each label stands on its upper ray inside the shown region, at the first
// place along the ray where it lies inside the plot area and covers no label
// placed before it; without such a place it is hidden.
void PoleMapChart::PlaceRayLabels()
{
    const QRectF shown = Shown();
    const QRectF plot = chart_->plotArea();
    std::vector<QRectF> taken;
    for (std::size_t i = 0; i < rays_.size(); ++i) {
        const QPointF direction(-kRayDampings[i], std::sqrt(1 - kRayDampings[i] * kRayDampings[i]));
        // The part of the ray s = direction * d, d >= 0, inside the region:
        // Re s falls and Im s grows with d.
        const double from = std::max({0.0, shown.right() / direction.x(), shown.top() / direction.y()});
        const double to = std::min(shown.left() / direction.x(), shown.bottom() / direction.y());
        QGraphicsSimpleTextItem* label = rayLabels_[i];
        bool placed = false;
        if (to > from) {
            for (const double fraction : kLabelPlaces) {
                const QPointF at = direction * (from + fraction * (to - from));
                if (!shown.contains(at))
                    continue;
                label->setPos(chart_->mapToPosition(at, rays_[i]) + QPointF(4, -4));
                const QRectF rect = label->mapRectToParent(label->boundingRect());
                const bool free = std::none_of(taken.begin(), taken.end(), [&rect](const QRectF& other) {
                    return other.intersects(rect);
                });
                if (free && plot.contains(rect)) {
                    taken.push_back(rect);
                    placed = true;
                    break;
                }
            }
        }
        label->setVisible(placed);
    }
}

void PoleMapChart::ShowOverlays(const std::vector<Overlay>& overlays)
{
    for (QScatterSeries* series : overlays_) {
        chart_->removeSeries(series);
        delete series;
    }
    overlays_.clear();
    overlayPoles_.clear();
    for (const Overlay& overlay : overlays) {
        for (const bool design : {true, false}) {
            auto* series = new QScatterSeries(chart_);
            series->setName(overlay.name.toHtmlEscaped());  // Qt's legend takes markup
            series->setColor(overlay.colour);
            series->setMarkerShape(design ? QScatterSeries::MarkerShapeRectangle : QScatterSeries::MarkerShapeCircle);
            series->setMarkerSize(design ? 9 : 7);
            const QList<QPointF>& poles = design ? overlay.design : overlay.truePoles;
            series->replace(poles);
            overlayPoles_.insert(overlayPoles_.end(), poles.begin(), poles.end());
            chart_->addSeries(series);
            series->attachAxis(re_);
            series->attachAxis(im_);
            if (!design)
                chart_->legend()->markers(series).front()->setVisible(false);  // one legend entry per design
            overlays_.push_back(series);
        }
    }
    legend_->Refresh();
    SetFit(fit_);
}
