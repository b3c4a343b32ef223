// SPDX-License-Identifier: GPL-3.0-or-later
// The charts of the design view's frequency panels and the overlays of the
// response chart, fed hand-made values, on Qt's offscreen platform.
#include "charts/bode_chart.h"
#include "charts/margins_chart.h"
#include "charts/response_overlays.h"

#include <QtCharts/QChartView>
#include <QtTest/QtTest>

#include <cmath>

namespace {

using modalsynth::analysis::AlfaMargins;
using modalsynth::analysis::LoopMargins;

// Builds margins by hand, without any loop behind them. An absent argument leaves both the
// crossover list empty and the margin unset, so the two always agree. The gain margin is a plain
// ratio, not decibels, and the frequencies 10, 2 and 3 are the same for every call.
LoopMargins Margins(std::optional<double> gainMargin, std::optional<double> phaseMarginDeg, double ms)
{
    LoopMargins margins;
    if (gainMargin) {
        margins.phaseCrossovers.push_back({10, *gainMargin});
        margins.gainMargin = margins.phaseCrossovers.front();
    }
    if (phaseMarginDeg) {
        margins.gainCrossovers.push_back({2, *phaseMarginDeg});
        margins.phaseMargin = margins.gainCrossovers.front();
    }
    margins.sensitivityPeak = ms;
    margins.sensitivityPeakFrequency = 3;
    return margins;
}

}  // namespace

// The charts are fed values small enough to check by hand, and the expected points, names and
// titles are written out in full. Each slot has its own view, declared before the chart that draws
// on it so that it is destroyed after it. The names are the Russian texts the user reads, so
// rewording one in a chart means changing it here.
class FrequencyChartsTest : public QObject {
    Q_OBJECT

private slots:
    void marginsChartLeavesOutTheFiguresAnAlfaDoesNotHave()
    {
        QChartView view;
        MarginsChart chart(view.chart());
        // alfa 1: everything; 2: no phase crossover; 3: no coefficients.
        chart.Show({AlfaMargins{1, Margins(10, 45, 1.5)}, AlfaMargins{2, Margins(std::nullopt, 35, 1.8)},
                    AlfaMargins{3, std::nullopt}});
        // The ratio 10 is drawn as 20 * log10(10) = 20 dB. An alfa without a figure adds no point
        // at all, not a zero: alfa 2 is missing here but present in the next two series, and alfa
        // 3 is in none.
        QCOMPARE(chart.GainMarginDb()->points(), QList<QPointF>({{1, 20}}));
        QCOMPARE(chart.PhaseMarginDeg()->points(), QList<QPointF>({{1, 45}, {2, 35}}));
        QCOMPARE(chart.SensitivityPeak()->points(), QList<QPointF>({{1, 1.5}, {2, 1.8}}));
        // The index relies on the value axis being the second one attached to the series, and the
        // cast relies on it being a QCategoryAxis.
        const auto* margins = static_cast<QCategoryAxis*>(chart.GainMarginDb()->attachedAxes().at(1));
        // The axis has to hold both the 6 dB guide and the greatest phase margin, 45 degrees.
        QVERIFY(margins->min() <= 6 && margins->max() >= 45);
        const auto* ms = static_cast<QCategoryAxis*>(chart.SensitivityPeak()->attachedAxes().at(1));
        QVERIFY(ms->max() > 2);  // the guide below the top
    }

    void marginsChartNamesItsGuidesAndItsMarks()
    {
        QChartView view;
        MarginsChart chart(view.chart());
        chart.Show({AlfaMargins{4, Margins(2, 50, 1.2)}, AlfaMargins{8, Margins(4, 60, 1.1)}});
        const QStringList names = {QStringLiteral("ориентир: Ms = 2"), QStringLiteral("ориентир: запас по фазе 30°"),
                                   QStringLiteral("ориентир: запас по амплитуде 6 дБ")};
        // The levels are matched to the names by index, in the order in which Guides() returns the
        // lines.
        const double levels[] = {2, 30, 6};
        for (int i = 0; i < 3; ++i) {
            QLineSeries* guide = chart.Guides()[i];
            QCOMPARE(guide->name(), names[i]);
            QCOMPARE(guide->count(), 2);
            QCOMPARE(guide->at(0).y(), levels[i]);
            // A guide must span every alfa shown, here from 4 to 8, though it may reach further.
            QVERIFY(guide->at(0).x() <= 4 && guide->at(1).x() >= 8);
        }
        // A mark with no value has no points, but its name still says so, and that is checked
        // before any value is set.
        QCOMPARE(chart.CurrentAlfa()->count(), 0);
        QCOMPARE(chart.CurrentAlfa()->name(), QStringLiteral("текущая alfa: нет"));
        QCOMPARE(chart.Optimum()->name(), QStringLiteral("оптимум: нет"));

        // Each mark is a vertical line: two points with the same x, the lower one first.
        chart.SetCurrentAlfa(6.5);
        chart.SetOptimum(5);
        QCOMPARE(chart.CurrentAlfa()->name(), QStringLiteral("текущая alfa = 6.5"));
        QCOMPARE(chart.CurrentAlfa()->at(0).x(), 6.5);
        QCOMPARE(chart.CurrentAlfa()->at(1).x(), 6.5);
        QVERIFY(chart.CurrentAlfa()->at(0).y() < chart.CurrentAlfa()->at(1).y());
        QCOMPARE(chart.Optimum()->name(), QStringLiteral("оптимум = 5"));
        // Passing false keeps the value in the name and adds that it is out of date.
        chart.SetCurrentAlfa(6.5, false);
        QCOMPARE(chart.CurrentAlfa()->name(), QStringLiteral("текущая alfa = 6.5 (не текущая)"));

        // The reason is put in brackets after the title and the chart is faded; passing {} removes
        // both.
        chart.MarkNotCurrent(QStringLiteral("расчет запасов…"));
        QCOMPARE(view.chart()->title(), QStringLiteral("Запасы устойчивости по alfa (расчет запасов…)"));
        QVERIFY(view.chart()->opacity() < 1);
        chart.MarkNotCurrent({});
        QCOMPARE(view.chart()->title(), QStringLiteral("Запасы устойчивости по alfa"));
        QCOMPARE(view.chart()->opacity(), 1.0);
    }

    void bodeChartSaysWhenALoopHasNoCrossover()
    {
        // L = 0.5 / (s + 1): |L| < 1 and the phase above -90 degrees everywhere.
        const modalsynth::analysis::LoopTransfer loop{{0.5}, {1, 1}};
        // Here 1/(1 + L) = (s + 1)/(s + 1.5), whose size climbs from 0.667 at zero frequency
        // towards 1 and never reaches a peak. That is why the title must give Ms = 1 as a limit at
        // infinity and not at some frequency.
        const LoopMargins margins = modalsynth::analysis::ComputeLoopMargins(loop.numerator, loop.denominator);
        QChartView view;
        BodeChart chart(view.chart());
        chart.Show(modalsynth::analysis::FrequencyResponse(loop, margins), margins, QStringLiteral("7"));
        QCOMPARE(chart.GainCrossovers()->count(), 0);
        QCOMPARE(chart.PhaseCrossovers()->count(), 0);
        QCOMPARE(chart.GainCrossovers()->name(), QStringLiteral("|L| = 1 нигде: запаса по фазе нет"));
        QCOMPARE(chart.PhaseCrossovers()->name(), QStringLiteral("arg L = −180° нигде: запаса по амплитуде нет"));
        // Ms of 1/(1 + L) is 1 as w grows.
        QVERIFY2(view.chart()->title().startsWith(QStringLiteral("Частотные характеристики, alfa = 7: Ms = 1 при ω → ∞")),
                 qPrintable(view.chart()->title()));
        QVERIFY(chart.Magnitude()->count() > 100);
        // The axis starts right at the first computed frequency, with no margin to its left.
        QCOMPARE(chart.FrequencyAxis()->min(), chart.Magnitude()->at(0).x());
        // The title of an out-of-date chart keeps the alfa but drops the Ms figure.
        chart.MarkNotCurrent(true);
        QCOMPARE(view.chart()->title(), QStringLiteral("Частотные характеристики: результаты для alfa = 7 (не текущие)"));
    }

    void overlaysWidenTheResponseAxesAndGiveThemBackWhenHidden()
    {
        QChartView view;
        ResponseChart response(view.chart());
        response.Clear(10, QStringLiteral("13"));
        ThinnedCurve y, z2, u;
        // Over one second y rises from 0 to 0.993 and u falls from 5 to 0.034, so the axes start
        // out far narrower than the envelope shown later.
        for (int i = 0; i <= 100; ++i) {
            const double t = i * 0.01;
            y.Add({t, 1 - std::exp(-5 * t)});
            z2.Add({t, 0});
            u.Add({t, 5 * std::exp(-5 * t)});
        }
        response.Show(y, z2, u);
        // Taken before any overlay exists, as the values the axes must return to once the envelope
        // is hidden.
        const double outputHigh = response.OutputAxis()->max(), controlLow = response.ControlAxis()->min();
        // Makes sure that the later check for 1.8 can pass only if the envelope really widened the
        // axis.
        QVERIFY(outputHigh < 1.5);

        ResponseOverlays overlays(response);
        QVERIFY(!overlays.YEnvelope()->isVisible() && !overlays.ClippedY()->isVisible());
        // Each row is t, the least and greatest y, then the least and greatest u. The 1.8 at t =
        // 0.5 lies above the output curve and the -20 at t = 0 far below the control curve, so
        // both axes have to grow.
        overlays.ShowEnvelope({{0, 0, 0, -20, 5}, {0.5, 0.9, 1.8, -3, 2}, {1, 1, 1, 0, 0}});
        QVERIFY(overlays.YEnvelope()->isVisible());
        QVERIFY(response.OutputAxis()->max() >= 1.8);
        QVERIFY(response.ControlAxis()->min() <= -20);
        QCOMPARE(overlays.YEnvelope()->upperSeries()->points(), QList<QPointF>({{0, 0}, {0.5, 1.8}, {1, 1}}));
        QCOMPARE(overlays.UEnvelope()->lowerSeries()->points(), QList<QPointF>({{0, -20}, {0.5, -3}, {1, 0}}));
        // The nominal curves are as they were.
        QCOMPARE(response.Series(ResponseChart::kY)->points(), y.Points());

        // Hiding must also empty the band and give back both axis ends, not just make the band
        // invisible.
        overlays.HideEnvelope();
        QVERIFY(!overlays.YEnvelope()->isVisible());
        QCOMPARE(overlays.YEnvelope()->upperSeries()->count(), 0);
        QCOMPARE(response.OutputAxis()->max(), outputHigh);
        QCOMPARE(response.ControlAxis()->min(), controlLow);
    }
};

QTEST_MAIN(FrequencyChartsTest)
#include "frequency_charts_test.moc"
