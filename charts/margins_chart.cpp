// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/margins_chart.h"

#include "charts/alfa_text.h"
#include "charts/chart_style.h"
#include "charts/wrapped_legend.h"

#include <algorithm>
#include <cmath>

namespace {

// Plots stability margins and the sensitivity peak over a sweep of alfa, with dashed guides and
// vertical marks for the current alfa and the optimum. Show replaces the curves, refits the three
// axes and then redraws guides and marks, since both span the fitted ranges. The two alfas are
// kept as members, so they may be set before or after Show and survive a new sweep. SetCurrentAlfa
// and SetOptimum redraw the marks alone, while MarkNotCurrent touches only the title and opacity.
const QString kTitle = QStringLiteral("Запасы устойчивости по alfa");

// The axes show margins up to these sizes; a larger one runs off the chart.
constexpr double kMarginLimit = 180;
constexpr double kMsLimit = 10;

QString Number(double value) { return QString::number(value, 'g', 4); }

QLineSeries* AddLine(QChart* chart, QAbstractAxis* x, QAbstractAxis* y, const QString& name, QColor colour,
                     Qt::PenStyle style, int width = 2)
{
    auto* series = new QLineSeries(chart);
    series->setName(name);
    QPen pen(colour);
    pen.setWidth(width);
    pen.setStyle(style);
    series->setPen(pen);
    // Comes before attachAxis, which needs a series that already belongs to a chart.
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    return series;
}

}  // namespace

MarginsChart::MarginsChart(QChart* chart) : chart_(chart)
{
    SetUpChart(chart_, kTitle);
    alfaAxis_ = AddAxis(chart_, QStringLiteral("alfa"), Qt::AlignBottom);
    marginAxis_ = AddAxis(chart_, QStringLiteral("запас: дБ, °"), Qt::AlignLeft);
    msAxis_ = AddAxis(chart_, QStringLiteral("Ms"), Qt::AlignRight);
    const QColor blue(0, 0, 255), green(0, 128, 0), red(200, 0, 0);
    gainMargin_ = AddLine(chart_, alfaAxis_, marginAxis_, QStringLiteral("запас по амплитуде, дБ"), blue, Qt::SolidLine);
    phaseMargin_ = AddLine(chart_, alfaAxis_, marginAxis_, QStringLiteral("запас по фазе, °"), green, Qt::SolidLine);
    sensitivityPeak_ = AddLine(chart_, alfaAxis_, msAxis_, QStringLiteral("Ms"), red, Qt::SolidLine);
    msGuide_ = AddLine(chart_, alfaAxis_, msAxis_, QStringLiteral("ориентир: Ms = %1").arg(Number(kGuideMs)), red,
                       Qt::DashLine, 1);
    phaseGuide_ = AddLine(chart_, alfaAxis_, marginAxis_,
                          QStringLiteral("ориентир: запас по фазе %1°").arg(Number(kGuidePhaseMarginDeg)), green,
                          Qt::DashLine, 1);
    gainGuide_ = AddLine(chart_, alfaAxis_, marginAxis_,
                         QStringLiteral("ориентир: запас по амплитуде %1 дБ").arg(Number(kGuideGainMarginDb)), blue,
                         Qt::DashLine, 1);
    current_ = AddLine(chart_, alfaAxis_, marginAxis_, QStringLiteral("текущая alfa"), Qt::black, Qt::SolidLine, 1);
    optimum_ = AddLine(chart_, alfaAxis_, marginAxis_, QStringLiteral("оптимум"), QColor(160, 0, 160), Qt::DashDotLine);
    new WrappedLegend(chart_);
    // Leaves a usable empty chart: alfa from 0 to 1, the guides drawn, and both marks named as
    // absent.
    Show({});
}

void MarginsChart::Show(const std::vector<modalsynth::analysis::AlfaMargins>& margins)
{
    QList<QPointF> gain, phase, ms;
    // Starting from the guides, 6 and 30, keeps both of them in view when the margins found lie
    // between them or are missing.
    double marginLow = std::min(kGuideGainMarginDb, kGuidePhaseMarginDeg), marginHigh = kGuidePhaseMarginDeg;
    // Starts at the guide value 2; the axis top is later held between 2.4 and 10 before rounding.
    // Peaks up to 1.3 thus give 2.4, and a peak of 50 gives 10 and leaves the chart.
    double msHigh = kGuideMs;
    for (const modalsynth::analysis::AlfaMargins& at : margins) {
        // An alfa without margins adds no point to any curve, so the line joins its neighbours
        // directly.
        if (!at.margins)
            continue;
        const double alfa = at.alfa;
        if (at.margins->gainMargin) {
            const double db = modalsynth::analysis::GainMarginDb(at.margins->gainMargin->gainMargin);
            gain.append({alfa, db});
            marginLow = std::min(marginLow, db);
            marginHigh = std::max(marginHigh, db);
        }
        if (at.margins->phaseMargin) {
            const double degrees = at.margins->phaseMargin->phaseMarginDeg;
            phase.append({alfa, degrees});
            marginLow = std::min(marginLow, degrees);
            marginHigh = std::max(marginHigh, degrees);
        }
        // Unlike the two margins, the peak is not optional, so this curve has a point for each
        // alfa that has margins.
        ms.append({alfa, at.margins->sensitivityPeak});
        msHigh = std::max(msHigh, at.margins->sensitivityPeak);
    }
    gainMargin_->replace(gain);
    phaseMargin_->replace(phase);
    sensitivityPeak_->replace(ms);
    // The first and last entries give the limits, so the sweep must be ordered by ascending alfa.
    // Entries without margins still count towards the range.
    if (margins.empty())
        FitNicely(alfaAxis_, 0, 1);
    else
        FitNicely(alfaAxis_, margins.front().alfa, margins.back().alfa);
    // Limits the axis, not the data: a margin of 250 stays in the series, but the range passed on
    // ends at 180.
    FitNicely(marginAxis_, std::max(marginLow, -kMarginLimit), std::min(marginHigh, kMarginLimit));
    // The guide stays below the top of the axis.
    FitNicely(msAxis_, 0, std::clamp(msHigh, 1.2 * kGuideMs, kMsLimit));
    // Read after the fit, because the nice scale can reach beyond the first and last alfa and the
    // guides should cross the whole chart.
    const double low = alfaAxis_->min(), high = alfaAxis_->max();
    msGuide_->replace({{low, kGuideMs}, {high, kGuideMs}});
    phaseGuide_->replace({{low, kGuidePhaseMarginDeg}, {high, kGuidePhaseMarginDeg}});
    gainGuide_->replace({{low, kGuideGainMarginDb}, {high, kGuideGainMarginDb}});
    // The marks run from the bottom to the top of the margin axis, so a new range requires
    // redrawing them.
    DrawMarks();
}

void MarginsChart::SetCurrentAlfa(std::optional<double> alfa, bool current)
{
    currentAlfa_ = alfa;
    alfaCurrent_ = current;
    DrawMarks();
}

void MarginsChart::SetOptimum(std::optional<double> alfa)
{
    optimumAlfa_ = alfa;
    DrawMarks();
}

// Vertical lines across the margin axis, named with their alfa.
void MarginsChart::DrawMarks()
{
    // The alfa fields are references to the members and the array lives only for this call, so the
    // optionals are not copied.
    const struct {
        QLineSeries* series;
        const std::optional<double>& alfa;
        QString name;
    } marks[] = {{current_, currentAlfa_, QStringLiteral("текущая alfa")}, {optimum_, optimumAlfa_, QStringLiteral("оптимум")}};
    for (const auto& [series, alfa, name] : marks) {
        if (alfa)
            series->replace({{*alfa, marginAxis_->min()}, {*alfa, marginAxis_->max()}});
        else
            series->clear();
        // Narrowing to float gives the short text: a stored 12.008000373840332 is named "12.008".
        // The name is built anew on each pass.
        series->setName(alfa ? name + QStringLiteral(" = ") + AlfaText(static_cast<float>(*alfa)) : name + QStringLiteral(": нет"));
    }
    // Must follow the loop, which has just reset the name; that is also why the suffix is not
    // added twice.
    if (!alfaCurrent_)
        current_->setName(current_->name() + QStringLiteral(" (не текущая)"));
}

void MarginsChart::MarkNotCurrent(const QString& why)
{
    // The chart title is rendered as HTML, so the reason is escaped to show characters such as "<"
    // literally.
    chart_->setTitle(why.isEmpty() ? kTitle : kTitle + QStringLiteral(" (") + why.toHtmlEscaped() + ')');
    chart_->setOpacity(why.isEmpty() ? 1.0 : 0.4);
}
