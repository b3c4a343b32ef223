// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/response_chart.h"

#include "charts/chart_style.h"
#include "charts/chart_title.h"

#include <QtCharts/QLegendMarker>

#include <algorithm>
#include <cmath>

namespace {

// Gathers a run's rows in thinned curves and draws them on request. Rows change only the stored
// curves, so the series keep the old picture until Publish copies the points over. Publish, Show,
// Widen and ShowOverlays all end in FitAxes, which joins the run's own range with the ranges of
// curves drawn over it; those ranges are kept apart from the run and survive Clear.
const QString kTitle = QStringLiteral("Переходный процесс");

// The values with a small margin, on a nice scale; 0..1 without values.
void Fit(QCategoryAxis* axis, double low, double high)
{
    // The negated test sends NaN bounds here too, as well as the low 1 and high 0 that FitAxes
    // passes when there are no values.
    if (!(low <= high)) {
        FitNicely(axis, 0, 1);
        return;
    }
    // Values 0..2 get a margin of 0.1 and ask for -0.1..2.1. A flat curve has no height to take 5%
    // of: at 50 it asks for 45..55, at 0 for -1..1.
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
    // Markers exist only once their series is in the chart. The upper limit's entry, ±u0, stands
    // for both lines.
    chart_->legend()->markers(series_[kLowerLimit]).front()->setVisible(false);
    legend_ = new WrappedLegend(chart_);
    Publish();
}

// Leaves the series and axes as they are: the old curves stay in sight until the next Publish. The
// title changes at once.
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
    TitleForAlfa(chart_, kTitle, alfaText_, notCurrent);
}

// Rows must come in ascending t, since the thinned curves take their first and last points as the
// ends in x.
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
    FitAxes();
}

void ResponseChart::FitAxes()
{
    const ThinnedCurve& y = curves_[kY];
    // The time range is y's alone, and z2 is read below whenever y has points, so the curves must
    // be filled together. A single row at t = 0 gives 0..1.
    const double start = y.Empty() ? 0 : y.MinX(), end = y.Empty() ? 1 : y.MaxX();
    FitNicely(time_, start, end > start ? end : start + 1);
    // Drawn after the time axis is fitted, from the ends it settled on, so the limits cross the
    // whole plot.
    series_[kUpperLimit]->replace({{time_->min(), u0_}, {time_->max(), u0_}});
    series_[kLowerLimit]->replace({{time_->min(), -u0_}, {time_->max(), -u0_}});
    const ThinnedCurve& z2 = curves_[kZ2];
    const ThinnedCurve& u = curves_[kU];
    double outputLow = y.Empty() ? 1.0 : std::min(y.MinY(), z2.MinY());
    double outputHigh = y.Empty() ? 0.0 : std::max(y.MaxY(), z2.MaxY());
    double umin = u.Empty() ? 0 : u.MinY(), umax = u.Empty() ? 0 : u.MaxY();
    // Curves drawn over the run (its clipped twin, its spread, stored designs) widen the axes.
    for (const std::optional<Extent>& extra : {extraOutput_, overlayOutput_})
        if (extra) {
            outputLow = std::min(outputLow, extra->low);
            outputHigh = std::max(outputHigh, extra->high);
        }
    for (const std::optional<Extent>& extra : {extraControl_, overlayControl_})
        if (extra) {
            umin = std::min(umin, extra->low);
            umax = std::max(umax, extra->high);
        }
    Fit(output_, outputLow, outputHigh);
    // The limits show when the control comes near them, not when it stays far below.
    const bool showLimits = std::fabs(u0_) <= 2 * std::max(std::fabs(umax), std::fabs(umin));
    series_[kUpperLimit]->setVisible(showLimits);
    series_[kLowerLimit]->setVisible(showLimits);
    // Shown limits must fit on the axis: u in -2..6 with u0 = 10 becomes -10..10, and Fit asks for
    // -11..11.
    Fit(control_, std::min(umin, showLimits ? -std::fabs(u0_) : umin), std::max(umax, showLimits ? std::fabs(u0_) : umax));
}

void ResponseChart::Widen(std::optional<Extent> output, std::optional<Extent> control)
{
    extraOutput_ = output;
    extraControl_ = control;
    FitAxes();
}

void ResponseChart::ShowOverlays(const std::vector<Overlay>& overlays)
{
    // removeSeries hands ownership back, so the series is deleted here.
    for (QLineSeries* series : overlays_) {
        chart_->removeSeries(series);
        delete series;
    }
    overlays_.clear();
    overlayOutput_.reset();
    overlayControl_.reset();
    for (const Overlay& overlay : overlays) {
        for (const bool control : {false, true}) {
            auto* series = new QLineSeries(chart_);
            QPen pen(overlay.colour);
            pen.setWidth(control ? 1 : 2);
            pen.setStyle(control ? Qt::DashLine : Qt::SolidLine);
            series->setPen(pen);
            series->setName(overlay.name.toHtmlEscaped());  // Qt's legend takes markup
            const QList<QPointF>& points = control ? overlay.u : overlay.y;
            series->replace(points);
            std::optional<Extent>& extent = control ? overlayControl_ : overlayOutput_;
            // The first point starts the extent and later ones widen it, across all overlays;
            // without points it stays empty.
            for (const QPointF& point : points)
                extent = extent ? Extent{std::min(extent->low, point.y()), std::max(extent->high, point.y())}
                                : Extent{point.y(), point.y()};
            chart_->addSeries(series);
            series->attachAxis(time_);
            series->attachAxis(control ? control_ : output_);
            if (control)
                chart_->legend()->markers(series).front()->setVisible(false);  // one legend entry per design
            overlays_.push_back(series);
        }
    }
    legend_->Refresh();
    Publish();
}
