// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/response_overlays.h"

#include <algorithm>

namespace {

using Extent = ResponseChart::Extent;

// Draws two optional layers over the response chart, the clipped response as dashed lines and the
// envelope as shaded areas. The constructor adds their series once, hidden; showing a layer fills
// its series and records its range, hiding it empties both. Each such call ends in Widen, which
// joins the ranges of the two layers and hands them to the response chart, so hiding one keeps the
// room the other needs.
QLineSeries* AddLine(QChart* chart, ResponseChart& response, QAbstractAxis* y, const QString& name, QColor colour)
{
    auto* series = new QLineSeries(chart);
    series->setName(name);
    QPen pen(colour);
    pen.setWidth(2);
    pen.setStyle(Qt::DashLine);
    series->setPen(pen);
    chart->addSeries(series);
    series->attachAxis(response.TimeAxis());
    series->attachAxis(y);
    series->setVisible(false);
    return series;
}

QAreaSeries* AddArea(QChart* chart, ResponseChart& response, QAbstractAxis* y, const QString& name, QColor colour)
{
    // The area does not own its two boundary lines; the chart, as their parent, frees them. The
    // first is the upper bound, the second the lower.
    auto* area = new QAreaSeries(new QLineSeries(chart), new QLineSeries(chart));
    area->setName(name);
    area->setPen(Qt::NoPen);
    // 60 of 255 is about a quarter opaque, so what lies behind the area shows through.
    colour.setAlpha(60);
    area->setBrush(colour);
    chart->addSeries(area);
    area->attachAxis(response.TimeAxis());
    area->attachAxis(y);
    area->setVisible(false);
    return area;
}

// An empty extent adds nothing: with one given, that one is the result, with none the result is
// empty. 0..1 and -2..0.5 give -2..1.
std::optional<Extent> Union(std::optional<Extent> a, std::optional<Extent> b)
{
    if (!a || !b)
        return a ? a : b;
    return Extent{std::min(a->low, b->low), std::max(a->high, b->high)};
}

}  // namespace

ResponseOverlays::ResponseOverlays(ResponseChart& chart) : chart_(chart)
{
    // The chart is reached through a series, so the response chart must already have added its
    // own.
    QChart* qchart = chart.Series(ResponseChart::kY)->chart();
    yEnvelope_ = AddArea(qchart, chart, chart.OutputAxis(), QStringLiteral("y: разброс"), QColor(0, 0, 255));
    uEnvelope_ = AddArea(qchart, chart, chart.ControlAxis(), QStringLiteral("u: разброс"), QColor(0, 128, 0));
    clippedY_ = AddLine(qchart, chart, chart.OutputAxis(), QStringLiteral("y (u ограничено)"), QColor(120, 0, 200));
    clippedU_ = AddLine(qchart, chart, chart.ControlAxis(), QStringLiteral("u (u ограничено)"), QColor(220, 120, 0));
    // The legend takes the overlays in and follows them as they are shown and hidden.
    chart.RefreshLegend();
}

void ResponseOverlays::ShowClipped(const ThinnedCurve& y, const ThinnedCurve& u)
{
    clippedY_->replace(y.Points());
    clippedU_->replace(u.Points());
    clippedY_->setVisible(true);
    clippedU_->setVisible(true);
    // An empty curve's MinY and MaxY mean nothing, so it must give no extent.
    clippedOutput_ = y.Empty() ? std::nullopt : std::optional(Extent{y.MinY(), y.MaxY()});
    clippedControl_ = u.Empty() ? std::nullopt : std::optional(Extent{u.MinY(), u.MaxY()});
    Widen();
}

void ResponseOverlays::HideClipped()
{
    clippedY_->clear();
    clippedU_->clear();
    clippedY_->setVisible(false);
    clippedU_->setVisible(false);
    clippedOutput_.reset();
    clippedControl_.reset();
    Widen();
}

void ResponseOverlays::ShowEnvelope(const std::vector<modalsynth::analysis::EnvelopeRow>& envelope)
{
    // Each bound is thinned on its own, so a lower and an upper line may keep points at different
    // t.
    ThinnedCurve yLow, yHigh, uLow, uHigh;
    for (const modalsynth::analysis::EnvelopeRow& row : envelope) {
        yLow.Add({row.t, row.yMin});
        yHigh.Add({row.t, row.yMax});
        uLow.Add({row.t, row.uMin});
        uHigh.Add({row.t, row.uMax});
    }
    yEnvelope_->lowerSeries()->replace(yLow.Points());
    yEnvelope_->upperSeries()->replace(yHigh.Points());
    uEnvelope_->lowerSeries()->replace(uLow.Points());
    uEnvelope_->upperSeries()->replace(uHigh.Points());
    yEnvelope_->setVisible(true);
    uEnvelope_->setVisible(true);
    envelopeOutput_ = envelope.empty() ? std::nullopt : std::optional(Extent{yLow.MinY(), yHigh.MaxY()});
    envelopeControl_ = envelope.empty() ? std::nullopt : std::optional(Extent{uLow.MinY(), uHigh.MaxY()});
    Widen();
}

void ResponseOverlays::HideEnvelope()
{
    for (QAreaSeries* area : {yEnvelope_, uEnvelope_}) {
        area->lowerSeries()->clear();
        area->upperSeries()->clear();
        area->setVisible(false);
    }
    envelopeOutput_.reset();
    envelopeControl_.reset();
    Widen();
}

void ResponseOverlays::Widen()
{
    // Both axes are passed each time because the response chart replaces both stored extents.
    chart_.Widen(Union(clippedOutput_, envelopeOutput_), Union(clippedControl_, envelopeControl_));
}
