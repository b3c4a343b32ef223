// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/limit_responses_chart.h"

#include "charts/chart_style.h"

#include <QPen>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>

#include <algorithm>
#include <cmath>

namespace {

// Compares pole patterns by drawing each one's output and control against time, between the lines
// of the control limit. ShowLimitResponses rebuilds the chart on each call: it drops the old
// series and axes, adds thinned curves while collecting their extremes, then adds the limit lines
// and fits the axes. Pointers to the chart's earlier series or axes are therefore invalid after a
// call.
QString FormName(modalsynth::PoleForm form)
{
    const std::string_view name = modalsynth::kPoleFormNames[static_cast<std::size_t>(form)];
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

QColor PatternColour(modalsynth::PoleForm form)
{
    // In the order of PoleForm.
    static const QColor colours[] = {QColor(0, 0, 200), QColor(200, 0, 0), QColor(0, 140, 0), QColor(160, 0, 160),
                                     QColor(200, 120, 0)};
    // The remainder keeps the index inside the table: with five colours, a sixth form would take
    // the first one again.
    return colours[static_cast<std::size_t>(form) % std::size(colours)];
}

void ShowLimitResponses(QChart* chart, const std::vector<modalsynth::analysis::FormRow>& rows, double u0,
                        std::size_t curvePoints)
{
    // Deletes the old series before their axes. The loop below runs over a list returned by value,
    // so removing axes does not disturb it.
    chart->removeAllSeries();
    // A removed axis is the caller's again: the chart no longer deletes it.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    QCategoryAxis* time = AddAxis(chart, QStringLiteral("t, с"), Qt::AlignBottom);
    QCategoryAxis* output = AddAxis(chart, QStringLiteral("y"), Qt::AlignLeft);
    QCategoryAxis* control = AddAxis(chart, QStringLiteral("u"), Qt::AlignRight);
    // The starting ranges keep 0 and 1 on the output axis and both limits on the control axis,
    // even when the curves stay well inside them.
    double tEnd = 0, yLow = 0, yHigh = 1, uLow = -std::fabs(u0), uHigh = std::fabs(u0);
    const auto add = [&](QLineSeries* series, QCategoryAxis* axis, const QPen& pen) {
        series->setPen(pen);
        // The chart takes ownership of the series here, and only then can axes be attached.
        chart->addSeries(series);
        series->attachAxis(time);
        series->attachAxis(axis);
    };
    for (const modalsynth::analysis::FormRow& row : rows) {
        // A pattern without a run or without a limit alfa gets no curve; the name below needs that
        // alfa.
        if (row.limitResponse.empty() || !row.u0LimitAlfa)
            continue;
        const QColor colour = PatternColour(row.form);
        auto* y = new QLineSeries;
        auto* u = new QLineSeries;
        y->setName(FormName(row.form) + QStringLiteral(", alfa = ") + QString::number(*row.u0LimitAlfa, 'f', 4));
        // Integer division, at least 1: 2500 rows for 1000 points give a stride of 2 and 1250
        // points, while 500 rows give 1 and are all drawn. The inner maximum prevents a division
        // by zero. The extremes come from the drawn rows only.
        const std::size_t stride = std::max<std::size_t>(1, row.limitResponse.size() / std::max<std::size_t>(1, curvePoints));
        for (std::size_t i = 0; i < row.limitResponse.size(); i += stride) {
            const auto& point = row.limitResponse[i];
            y->append(point.t, point.y);
            u->append(point.t, point.u);
            tEnd = std::max(tEnd, point.t);
            yLow = std::min(yLow, point.y);
            yHigh = std::max(yHigh, point.y);
            uLow = std::min(uLow, point.u);
            uHigh = std::max(uHigh, point.u);
        }
        add(y, output, QPen(colour, 1.5));
        add(u, control, QPen(colour, 1, Qt::DashLine));
    }
    for (const double limit : {u0, -u0}) {
        auto* line = new QLineSeries;
        // Only one of the two lines is named for a positive u0, so the legend shows the limit
        // once.
        line->setName(limit >= 0 ? QStringLiteral("±u0") : QString());
        line->append(0, limit);
        // With no curves tEnd is still 0; the tiny minimum keeps the line and the time axis from
        // having zero length.
        line->append(std::max(tEnd, 1e-9), limit);
        add(line, control, QPen(Qt::black, 1, Qt::DotLine));
    }
    // The legend names the patterns and the limit once.
    for (QLegendMarker* marker : chart->legend()->markers())
        marker->setVisible(!marker->label().isEmpty());
    FitNicely(time, 0, std::max(tEnd, 1e-9));
    // Adds 5% of headroom above the output. The control range widens on both sides, as its low end
    // is never above 0 nor its high end below it: ±10 becomes ±10.5 before rounding.
    FitNicely(output, yLow, yHigh * 1.05);
    FitNicely(control, uLow * 1.05, uHigh * 1.05);
}
