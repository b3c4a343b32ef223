#include "pole_map_chart.h"

#include "chart_style.h"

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

// A tick at least every this many pixels.
constexpr double kTickPixels = 70;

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
    chart_->legend()->setAlignment(Qt::AlignBottom);
    // The plot area changes with the window and with the labels' widths;
    // equal scales are kept for the area there is.
    QObject::connect(chart_, &QChart::plotAreaChanged, chart_, [this] { LayOut(); });
    wanted_ = FittedBox();
    LayOut();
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
    const NiceStep tick = NiceStepAtLeast(perPixel * kTickPixels);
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
        // The label stands on the upper ray, well inside the shown region.
        double inside = reach;
        if (direction.x() < 0 && shown.left() < 0)
            inside = std::min(inside, shown.left() / direction.x());
        if (shown.bottom() > 0)
            inside = std::min(inside, shown.bottom() / direction.y());
        const QPointF at = direction * (0.8 * inside);
        rayLabels_[i]->setVisible(shown.contains(at) && inside > 0);
        rayLabels_[i]->setPos(chart_->mapToPosition(at, rays_[i]) + QPointF(4, -4));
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
            series->setName(overlay.name);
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
    SetFit(fit_);
}
