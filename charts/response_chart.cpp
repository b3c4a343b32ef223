#include "response_chart.h"

#include "chart_style.h"

#include <QtCharts/QLegendMarker>

#include <algorithm>
#include <cmath>

namespace {

const QString kTitle = QStringLiteral("Переходный процесс");

// The values with a small margin, on a nice scale; 0..1 without values.
void Fit(QCategoryAxis* axis, double low, double high)
{
    if (!(low <= high)) {
        FitNicely(axis, 0, 1);
        return;
    }
    const double margin = high > low ? (high - low) * 0.05 : std::max(1.0, std::fabs(low) * 0.1);
    FitNicely(axis, low - margin, high + margin);
}

}  // namespace

ResponseChart::ResponseChart(QChart* chart) : chart_(chart)
{
    SetUpChart(chart_, kTitle);
    time_ = AddAxis(chart_, QStringLiteral("t, с"), Qt::AlignBottom);
    output_ = AddAxis(chart_, QStringLiteral("y, z2"), Qt::AlignLeft);
    control_ = AddAxis(chart_, QStringLiteral("u"), Qt::AlignRight);
    const struct {
        const char* name;
        QColor colour;
        bool control;
        Qt::PenStyle style;
    } looks[kCurveCount] = {
        {"y", QColor(0, 0, 255), false, Qt::SolidLine},
        {"z2", QColor(0, 160, 160), false, Qt::DashLine},
        {"u", QColor(0, 128, 0), true, Qt::SolidLine},
        {"±u0", QColor(255, 0, 0), true, Qt::DotLine},
        {"-u0", QColor(255, 0, 0), true, Qt::DotLine},
    };
    for (int i = 0; i < kCurveCount; ++i) {
        auto* series = new QLineSeries(chart_);
        series->setName(QString::fromUtf8(looks[i].name));
        QPen pen(looks[i].colour);
        pen.setWidth(2);
        pen.setStyle(looks[i].style);
        series->setPen(pen);
        chart_->addSeries(series);
        series->attachAxis(time_);
        series->attachAxis(looks[i].control ? control_ : output_);
        series_[static_cast<std::size_t>(i)] = series;
    }
    chart_->legend()->setAlignment(Qt::AlignTop);
    chart_->legend()->markers(series_[kLowerLimit]).front()->setVisible(false);
    Publish();
}

void ResponseChart::Clear(double u0, const QString& alfaText)
{
    for (ThinnedCurve& curve : curves_)
        curve.Clear();
    u0_ = u0;
    alfaText_ = alfaText;
    MarkNotCurrent(false);
}

void ResponseChart::MarkNotCurrent(bool notCurrent)
{
    if (alfaText_.isEmpty()) {
        chart_->setTitle(kTitle);
        return;
    }
    chart_->setTitle(notCurrent ? kTitle + QStringLiteral(": результаты для alfa = ") + alfaText_ +
                                      QStringLiteral(" (не текущие)")
                                : kTitle + QStringLiteral(", alfa = ") + alfaText_);
    chart_->setOpacity(notCurrent ? 0.4 : 1.0);
}

void ResponseChart::Row(const modalsynth::analysis::TrajectoryRow& row)
{
    curves_[kY].Add({row.t, row.y});
    curves_[kZ2].Add({row.t, row.z2});
    curves_[kU].Add({row.t, row.u});
}

void ResponseChart::Show(const ThinnedCurve& y, const ThinnedCurve& z2, const ThinnedCurve& u)
{
    curves_[kY] = y;
    curves_[kZ2] = z2;
    curves_[kU] = u;
    Publish();
}

void ResponseChart::Publish()
{
    for (int i : {kY, kZ2, kU})
        series_[static_cast<std::size_t>(i)]->replace(curves_[static_cast<std::size_t>(i)].Points());
    const ThinnedCurve& y = curves_[kY];
    const double start = y.Empty() ? 0 : y.MinX(), end = y.Empty() ? 1 : y.MaxX();
    FitNicely(time_, start, end > start ? end : start + 1);
    series_[kUpperLimit]->replace({{time_->min(), u0_}, {time_->max(), u0_}});
    series_[kLowerLimit]->replace({{time_->min(), -u0_}, {time_->max(), -u0_}});
    const ThinnedCurve& z2 = curves_[kZ2];
    const ThinnedCurve& u = curves_[kU];
    const bool overlaid = !overlays_.empty();
    double yLow = y.Empty() ? 1.0 : std::min(y.MinY(), z2.MinY()), yHigh = y.Empty() ? 0.0 : std::max(y.MaxY(), z2.MaxY());
    if (overlaid) {
        yLow = y.Empty() ? overlayYLow_ : std::min(yLow, overlayYLow_);
        yHigh = y.Empty() ? overlayYHigh_ : std::max(yHigh, overlayYHigh_);
    }
    Fit(output_, yLow, yHigh);
    // The limits show when the control comes near them, not when it stays far below.
    double umax = u.Empty() ? 0 : u.MaxY(), umin = u.Empty() ? 0 : u.MinY();
    if (overlaid) {
        umin = std::min(umin, overlayULow_);
        umax = std::max(umax, overlayUHigh_);
    }
    const bool showLimits = std::fabs(u0_) <= 2 * std::max(std::fabs(umax), std::fabs(umin));
    series_[kUpperLimit]->setVisible(showLimits);
    series_[kLowerLimit]->setVisible(showLimits);
    Fit(control_, std::min(umin, showLimits ? -std::fabs(u0_) : umin), std::max(umax, showLimits ? std::fabs(u0_) : umax));
}

void ResponseChart::ShowOverlays(const std::vector<Overlay>& overlays)
{
    for (QLineSeries* series : overlays_) {
        chart_->removeSeries(series);
        delete series;
    }
    overlays_.clear();
    double yLow = 0, yHigh = 0, uLow = 0, uHigh = 0;
    for (const Overlay& overlay : overlays) {
        for (const bool control : {false, true}) {
            auto* series = new QLineSeries(chart_);
            QPen pen(overlay.colour);
            pen.setWidth(control ? 1 : 2);
            pen.setStyle(control ? Qt::DashLine : Qt::SolidLine);
            series->setPen(pen);
            series->setName(overlay.name);
            const QList<QPointF>& points = control ? overlay.u : overlay.y;
            series->replace(points);
            for (const QPointF& point : points) {
                (control ? uLow : yLow) = std::min(control ? uLow : yLow, point.y());
                (control ? uHigh : yHigh) = std::max(control ? uHigh : yHigh, point.y());
            }
            chart_->addSeries(series);
            series->attachAxis(time_);
            series->attachAxis(control ? control_ : output_);
            if (control)
                chart_->legend()->markers(series).front()->setVisible(false);  // one legend entry per design
            overlays_.push_back(series);
        }
    }
    overlayYLow_ = yLow;
    overlayYHigh_ = yHigh;
    overlayULow_ = uLow;
    overlayUHigh_ = uHigh;
    Publish();
}
