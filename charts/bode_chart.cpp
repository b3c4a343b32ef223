// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/bode_chart.h"

#include "charts/chart_style.h"
#include "charts/chart_title.h"
#include "charts/wrapped_legend.h"

#include <QtCharts/QLegendMarker>

#include <algorithm>
#include <cmath>

namespace {

// Draws the loop's magnitude and phase over frequency, marks the crossovers on both curves and
// puts the margins into the legend and title. The constructor creates the axes and series once;
// Show then only replaces their points, so pointers handed out by the accessors stay valid between
// calls. Show fits the axes first, draws the guide lines from the fitted frequency range, and
// places the marks by looking up the curve points. It stores the alfa text and the title figures,
// from which MarkNotCurrent can rebuild the title later without new data.
const QString kTitle = QStringLiteral("Частотные характеристики");

// Four significant digits, not four decimals: 12.3456 becomes "12.35" and 1234567 becomes
// "1.235e+06".
QString Number(double value) { return QString::number(value, 'g', 4); }

template <typename Series>
Series* AddSeries(QChart* chart, QAbstractAxis* x, QAbstractAxis* y, QColor colour, Qt::PenStyle style)
{
    auto* series = new Series(chart);
    QPen pen(colour);
    pen.setWidth(2);
    pen.setStyle(style);
    series->setPen(pen);
    // The series must be on the chart before its axes are attached; Qt refuses to attach an axis
    // to a series without a chart.
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    return series;
}

QScatterSeries* AddMarks(QChart* chart, QAbstractAxis* x, QAbstractAxis* y, QColor colour)
{
    auto* marks = AddSeries<QScatterSeries>(chart, x, y, colour, Qt::SolidLine);
    marks->setMarkerSize(11);
    marks->setBrush(colour);
    return marks;
}

}  // namespace

BodeChart::BodeChart(QChart* chart) : chart_(chart)
{
    SetUpChart(chart_, kTitle);
    frequency_ = new QLogValueAxis(chart_);
    frequency_->setTitleText(QStringLiteral("ω, рад/с"));
    frequency_->setBase(10);
    frequency_->setLabelFormat(QStringLiteral("%g"));
    frequency_->setMinorTickCount(8);
    frequency_->setRange(0.01, 100);
    chart_->addAxis(frequency_, Qt::AlignBottom);
    magnitudeAxis_ = AddAxis(chart_, QStringLiteral("|L(jω)|, дБ"), Qt::AlignLeft);
    phaseAxis_ = AddAxis(chart_, QStringLiteral("arg L(jω), °"), Qt::AlignRight);
    magnitude_ = AddSeries<QLineSeries>(chart_, frequency_, magnitudeAxis_, QColor(0, 0, 255), Qt::SolidLine);
    magnitude_->setName(QStringLiteral("|L|, дБ"));
    phase_ = AddSeries<QLineSeries>(chart_, frequency_, phaseAxis_, QColor(0, 128, 0), Qt::SolidLine);
    phase_->setName(QStringLiteral("arg L, °"));
    unitGain_ = AddSeries<QLineSeries>(chart_, frequency_, magnitudeAxis_, QColor(0, 0, 255), Qt::DotLine);
    halfTurn_ = AddSeries<QLineSeries>(chart_, frequency_, phaseAxis_, QColor(0, 128, 0), Qt::DotLine);
    gainCrossovers_ = AddMarks(chart_, frequency_, magnitudeAxis_, QColor(0, 0, 160));
    phaseCrossovers_ = AddMarks(chart_, frequency_, phaseAxis_, QColor(200, 0, 0));
    // The guides have no name, so their legend entries would be bare symbols. A line series has
    // one marker, which makes front() valid once the series is on the chart.
    for (QLineSeries* guide : {unitGain_, halfTurn_})
        chart_->legend()->markers(guide).front()->setVisible(false);
    new WrappedLegend(chart_);
    // Starts from the empty state: no curves or marks, the plain title, and guides across the
    // range 0.01 to 100 set above.
    Show({}, {}, {});
}

void BodeChart::Show(const std::vector<modalsynth::analysis::FrequencyPoint>& points,
                     const modalsynth::analysis::LoopMargins& margins, const QString& alfaText)
{
    QList<QPointF> magnitude, phase;
    // The ranges start at the guide levels, so both guides stay in view whatever the curves do. A
    // magnitude running from -20 to -5 dB gives -20 to 0, and a phase between -170 and -90 degrees
    // gives -180 to -90.
    double magnitudeLow = 0, magnitudeHigh = 0, phaseLow = -180, phaseHigh = -180;
    for (const modalsynth::analysis::FrequencyPoint& point : points) {
        magnitude.append({point.frequency, point.magnitudeDb});
        phase.append({point.frequency, point.phaseDeg});
        magnitudeLow = std::min(magnitudeLow, point.magnitudeDb);
        magnitudeHigh = std::max(magnitudeHigh, point.magnitudeDb);
        phaseLow = std::min(phaseLow, point.phaseDeg);
        phaseHigh = std::max(phaseHigh, point.phaseDeg);
    }
    magnitude_->replace(magnitude);
    phase_->replace(phase);
    // Takes the first and last points as the limits, so the points must come in ascending,
    // positive frequency. Without points the axis keeps its previous range.
    if (!points.empty())
        frequency_->setRange(points.front().frequency, points.back().frequency);
    FitNicely(magnitudeAxis_, magnitudeLow, magnitudeHigh);
    FitNicely(phaseAxis_, phaseLow, phaseHigh);
    // Reads the axis limits, so it has to follow setRange; otherwise the guides would span the
    // previous design's frequencies.
    unitGain_->replace({{frequency_->min(), 0}, {frequency_->max(), 0}});
    halfTurn_->replace({{frequency_->min(), -180}, {frequency_->max(), -180}});

    // The marks stand on the curves: the grid holds every crossover exactly.
    auto onCurve = [&points](double w, auto value) {
        // Compares without a tolerance, so the crossover frequencies must be the very doubles
        // stored in the points. A miss yields (0, 0), which a log axis cannot place.
        const auto at = std::find_if(points.begin(), points.end(), [w](const auto& p) { return p.frequency == w; });
        return at == points.end() ? QPointF() : QPointF(w, value(*at));
    };
    QList<QPointF> gainMarks, phaseMarks;
    for (const auto& crossover : margins.gainCrossovers)
        gainMarks.append(onCurve(crossover.frequency, [](const auto& p) { return p.magnitudeDb; }));
    // The height is read from the curve because a phase crossover may lie at -540 degrees as well
    // as at -180.
    for (const auto& crossover : margins.phaseCrossovers)
        phaseMarks.append(onCurve(crossover.frequency, [](const auto& p) { return p.phaseDeg; }));
    gainCrossovers_->replace(gainMarks);
    phaseCrossovers_->replace(phaseMarks);
    // All crossovers get a mark, but the name quotes only the selected margin, or says that there
    // is none.
    gainCrossovers_->setName(margins.phaseMargin
                                 ? QStringLiteral("запас по фазе %1° при ω = %2 рад/с")
                                       .arg(Number(margins.phaseMargin->phaseMarginDeg), Number(margins.phaseMargin->frequency))
                                 : QStringLiteral("|L| = 1 нигде: запаса по фазе нет"));
    phaseCrossovers_->setName(margins.gainMargin
                                  ? QStringLiteral("запас по амплитуде %1 дБ (×%2) при ω = %3 рад/с")
                                        .arg(Number(modalsynth::analysis::GainMarginDb(margins.gainMargin->gainMargin)),
                                             Number(margins.gainMargin->gainMargin), Number(margins.gainMargin->frequency))
                                  : QStringLiteral("arg L = −180° нигде: запаса по амплитуде нет"));
    QStringList figures;
    if (margins.delayMargin)
        figures << QStringLiteral("запас по запаздыванию %1 с").arg(Number(*margins.delayMargin));
    // A peak that is not positive is left out. A non-finite frequency means that no finite ω holds
    // the peak, so the text shows ω going to infinity instead of a number.
    if (margins.sensitivityPeak > 0)
        figures << (std::isfinite(margins.sensitivityPeakFrequency)
                        ? QStringLiteral("Ms = %1 при ω = %2 рад/с")
                              .arg(Number(margins.sensitivityPeak), Number(margins.sensitivityPeakFrequency))
                        : QStringLiteral("Ms = %1 при ω → ∞").arg(Number(margins.sensitivityPeak)));
    figures_ = figures.join(QStringLiteral("; "));
    alfaText_ = alfaText;
    // Must come after both members are stored, since the title is built from them.
    MarkNotCurrent(false);
}

void BodeChart::MarkNotCurrent(bool notCurrent)
{
    // Rewrites the whole title, so the figures appended below never pile up over repeated calls.
    TitleForAlfa(chart_, kTitle, alfaText_, notCurrent);
    // The figures of a current design follow its alfa.
    if (!notCurrent && !alfaText_.isEmpty() && !figures_.isEmpty())
        chart_->setTitle(chart_->title() + QStringLiteral(": ") + figures_);
}
