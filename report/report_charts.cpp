// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_charts.h"

#include "charts/alfa_text.h"
#include "charts/chart_picture.h"
#include "charts/modal_chart.h"
#include "report/report_document.h"
#include "charts/response_chart.h"
#include "charts/response_overlays.h"
#include "charts/trajectory_curves.h"
#include "charts/bode_chart.h"
#include "charts/margins_chart.h"
#include "charts/pole_map_chart.h"
#include "charts/limit_responses_chart.h"
#include "charts/wrapped_legend.h"
#include "charts/thinned_curve.h"
#include "charts/stored_design_curves.h"

#include <QApplication>
#include <QtCharts/QChartView>

#include <algorithm>

namespace modalsynth::report {
namespace {

// A chart view of a fixed size that is never shown on a screen.
class HiddenView {
public:
    explicit HiddenView(QSize size)
    {
        // Without a frame the chart gets the full size asked for.
        view_.setFrameShape(QFrame::NoFrame);
        // Must be set before show(), or a real window would appear on the user's screen.
        view_.setAttribute(Qt::WA_DontShowOnScreen);
        view_.resize(size);
        // A widget that is not shown gets no final layout, so the view is shown although nothing
        // reaches the screen.
        view_.show();
    }
    QChart* Chart() { return view_.chart(); }
    QByteArray Svg()
    {
        // Adding series and legends leaves layout and resize events in the queue; they are
        // delivered here so that the picture is taken of the settled chart. Call Svg() last, once
        // the chart is complete.
        QApplication::processEvents();
        return ChartPicture(&view_, PictureFormat::Svg);
    }

private:
    QChartView view_;
};

// The drawing has the same size as the image tag ReportDocument::Placeholder writes, so the page
// shows it unscaled: 742 by 337 for the sweep, 742 by 460 for the pole map, 742 by 400 for the
// others.
QSize Size(ReportChart chart)
{
    return QSize(ReportDocument::Width(chart), ReportDocument::Height(chart));
}

// Replays the points recorded during the sweep into a fresh chart, series by series, so nothing is
// computed again and the picture shows the same run as the report's figures.
QByteArray SweepSvg(const ReportContent& content)
{
    HiddenView view(Size(ReportChart::Sweep));
    ModalChart chart(view.Chart());
    for (int index = 0; index < ChartRecorder::kSeriesCount; ++index)
        for (const ChartPoint& point : content.sweepChart.Series(index))
            chart.AddPoint(index, point.x, point.y, point.colour);
    // Without an optimum the chart simply carries no mark.
    if (content.optimum)
        chart.MarkOptimum(content.optimum->alfa, content.optimum->e);
    chart.ShowSweepChecks(content.checks);
    chart.Publish();
    return view.Svg();
}

// Feeds the design's thinned rows through the same Clear, Row, Publish sequence a live run would
// use; Clear comes first because it starts the chart anew with u0 and the alfa label.
QByteArray ResponseSvg(const ReportDesign& design, double u0)
{
    HiddenView view(Size(ReportChart::Response));
    ResponseChart chart(view.Chart());
    chart.Clear(u0, AlfaText(design.analysis.alfa));
    for (const analysis::TrajectoryRow& row : design.trajectory)
        chart.Row(row);
    chart.Publish();
    return view.Svg();
}

// The design's response with one overlay of the window's response chart
// over it: the clipped loop's curves or the spread's envelope.
template <class ShowOverlay>
QByteArray ResponseWithOverlaySvg(ReportChart which, const ReportDesign& design, double u0, ShowOverlay show)
{
    // The overlays are attached to the chart before it is filled, but `show` runs only after
    // Publish, when the base response is in place.
    HiddenView view(Size(which));
    ResponseChart chart(view.Chart());
    ResponseOverlays overlays(chart);
    chart.Clear(u0, AlfaText(design.analysis.alfa));
    for (const analysis::TrajectoryRow& row : design.trajectory)
        chart.Row(row);
    chart.Publish();
    show(overlays);
    // The overlay's curves arrive after Publish, so the legend has to be brought up to date before
    // the picture is taken.
    chart.RefreshLegend();
    return view.Svg();
}

// Turns the clipped loop's rows into y and u curves and lays them over the plain response, which
// lets a reader compare the two loops on the same axes.
QByteArray ClippedSvg(const ReportDesign& design, double u0)
{
    return ResponseWithOverlaySvg(ReportChart::Clipped, design, u0, [&design](ResponseOverlays& overlays) {
        TrajectoryCurves curves;
        for (const analysis::TrajectoryRow& row : design.clippedTrajectory)
            curves.Row(row);
        overlays.ShowClipped(curves.y, curves.u);
    });
}

// Requires design.spread to hold a value, since it is dereferenced unchecked; DrawReportCharts
// tests it before the call.
QByteArray SpreadSvg(const ReportDesign& design, double u0)
{
    return ResponseWithOverlaySvg(ReportChart::SpreadEnvelope, design, u0, [&design](ResponseOverlays& overlays) {
        overlays.ShowEnvelope(design.spread->envelope);
    });
}

QByteArray PoleMapSvg(const ReportDesign& design)
{
    HiddenView view(Size(ReportChart::PoleMap));
    PoleMapChart chart(view.Chart());
    chart.Show(design.analysis);
    return view.Svg();
}

QByteArray BodeSvg(const ReportDesign& design)
{
    HiddenView view(Size(ReportChart::Bode));
    BodeChart chart(view.Chart());
    chart.Show(design.bode, design.margins, AlfaText(design.analysis.alfa));
    return view.Svg();
}

// Draws the margins first and then marks two alfas, the design's and the optimum's. They coincide
// when the design was taken from the sweep and differ when an alfa was given.
QByteArray MarginsSvg(const ReportContent& content)
{
    HiddenView view(Size(ReportChart::MarginsAlongAlfa));
    MarginsChart chart(view.Chart());
    chart.Show(content.marginsAlongAlfa);
    if (content.design)
        chart.SetCurrentAlfa(content.design->analysis.alfa);
    chart.SetOptimum(content.optimum ? std::optional<double>(content.optimum->alfa) : std::nullopt);
    return view.Svg();
}

// Uses the response chart without a run of its own: no rows are added and no alfa label is passed,
// so only the stored designs' curves appear, against the u0 of the report's model.
QByteArray StoredDesignsSvg(const ReportContent& content)
{
    HiddenView view(Size(ReportChart::StoredDesigns));
    ResponseChart chart(view.Chart());
    chart.Clear(content.model.u0);
    chart.ShowOverlays(OverlaysOf(content.storedDesigns).curves);
    chart.Publish();
    return view.Svg();
}

// About as many points per curve as the report's other curves keep
// (ThinnedCurve's buckets): five patterns' curves stay a small picture.
constexpr std::size_t kPatternCurvePoints = ThinnedCurve::kMaxBuckets;

// The legend wrapper is created on the empty chart and refreshed after the curves are added, since
// only then are its entries known.
QByteArray PatternsAtLimitSvg(const ReportContent& content)
{
    HiddenView view(Size(ReportChart::PatternsAtLimit));
    WrappedLegend legend(view.Chart());
    ShowLimitResponses(view.Chart(), content.forms, content.model.u0, kPatternCurvePoints);
    legend.Refresh();
    return view.Svg();
}

}  // namespace

// Draws one picture per chart that has data and leaves the others out of the map, so a missing key
// means there is nothing to show. The sweep is always drawn; a report with no margins, design,
// limit responses or stored designs holds that one entry, and a full one holds nine.
ReportCharts DrawReportCharts(const ReportContent& content)
{
    ReportCharts charts;
    charts.svg[ReportChart::Sweep] = SweepSvg(content);
    if (!content.marginsAlongAlfa.empty())
        charts.svg[ReportChart::MarginsAlongAlfa] = MarginsSvg(content);
    if (content.design) {
        charts.svg[ReportChart::Response] = ResponseSvg(*content.design, content.model.u0);
        charts.svg[ReportChart::PoleMap] = PoleMapSvg(*content.design);
        charts.svg[ReportChart::Bode] = BodeSvg(*content.design);
        // These two guards also protect the optional values: a design analysed without clipping or
        // spread has no overlay to draw.
        if (content.design->clipped)
            charts.svg[ReportChart::Clipped] = ClippedSvg(*content.design, content.model.u0);
        if (content.design->spread)
            charts.svg[ReportChart::SpreadEnvelope] = SpreadSvg(*content.design, content.model.u0);
    }
    // One pattern with a limit response is enough; rows without one do not prevent the chart.
    if (std::any_of(content.forms.begin(), content.forms.end(), [](const auto& row) { return !row.limitResponse.empty(); }))
        charts.svg[ReportChart::PatternsAtLimit] = PatternsAtLimitSvg(content);
    if (!content.storedDesigns.empty())
        charts.svg[ReportChart::StoredDesigns] = StoredDesignsSvg(content);
    return charts;
}

}  // namespace modalsynth::report
