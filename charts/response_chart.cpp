#include "response_chart.h"

#include "chart_style.h"

#include <QtCharts/QLegendMarker>

#include <algorithm>
#include <cmath>

namespace {

// The range of the values with a small margin; 0..1 without values.
void Fit(QValueAxis* axis, double low, double high)
{
    if (!(low <= high)) {
        axis->setRange(0, 1);
        return;
    }
    const double margin = high > low ? (high - low) * 0.05 : std::max(1.0, std::fabs(low) * 0.1);
    axis->setRange(low - margin, high + margin);
    axis->applyNiceNumbers();
}

}  // namespace

ResponseChart::ResponseChart(QChart* chart) : chart_(chart)
{
    SetUpChart(chart_, QStringLiteral("Переходный процесс"));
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

void ResponseChart::Clear(double u0)
{
    for (ThinnedCurve& curve : curves_)
        curve.Clear();
    u0_ = u0;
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
    series_[kUpperLimit]->replace({{start, u0_}, {end, u0_}});
    series_[kLowerLimit]->replace({{start, -u0_}, {end, -u0_}});
    time_->setRange(start, end > start ? end : start + 1);
    const ThinnedCurve& z2 = curves_[kZ2];
    const ThinnedCurve& u = curves_[kU];
    Fit(output_, y.Empty() ? 1.0 : std::min(y.MinY(), z2.MinY()), y.Empty() ? 0.0 : std::max(y.MaxY(), z2.MaxY()));
    // The limits show when the control comes near them, not when it stays far below.
    const double umax = u.Empty() ? 0 : u.MaxY(), umin = u.Empty() ? 0 : u.MinY();
    const bool showLimits = std::fabs(u0_) <= 2 * std::max(std::fabs(umax), std::fabs(umin));
    series_[kUpperLimit]->setVisible(showLimits);
    series_[kLowerLimit]->setVisible(showLimits);
    Fit(control_, std::min(umin, showLimits ? -std::fabs(u0_) : umin), std::max(umax, showLimits ? std::fabs(u0_) : umax));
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
    design_->setName(QStringLiteral("по замыслу (трехкратный)"));
    design_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    design_->setColor(QColor(255, 0, 0));
    design_->setMarkerSize(12);
    true_ = new QScatterSeries(chart_);
    true_->setName(QStringLiteral("с измерительными звеньями"));
    true_->setColor(QColor(0, 0, 255));
    true_->setMarkerSize(9);
    for (QXYSeries* series : std::initializer_list<QXYSeries*>{alfaLine_, design_, true_}) {
        chart_->addSeries(series);
        series->attachAxis(re_);
        series->attachAxis(im_);
    }
    chart_->legend()->setAlignment(Qt::AlignBottom);
}

void PoleMapChart::Show(const modalsynth::analysis::DesignReport& report)
{
    QList<QPointF> poles;
    double low = -report.alfa, high = 0, extent = 1;
    for (const modalsynth::analysis::Pole& pole : report.closedLoopPoles) {
        poles.append({pole.re, pole.im});
        low = std::min(low, pole.re);
        high = std::max(high, pole.re);
        extent = std::max(extent, std::fabs(pole.im));
    }
    true_->replace(poles);
    design_->replace({{-static_cast<double>(report.alfa), 0}});
    Fit(re_, low, high);
    Fit(im_, -extent, extent);
    alfaLine_->replace({{-static_cast<double>(report.alfa), im_->min()}, {-static_cast<double>(report.alfa), im_->max()}});
}
