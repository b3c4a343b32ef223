// SPDX-License-Identifier: GPL-3.0-or-later
// The charts' axes, titles and the pole map, drawn on Qt's offscreen platform.
#include "charts/chart_style.h"
#include "tests/charts/nice_labels.h"
#include "charts/modal_chart.h"
#include "charts/pole_map_chart.h"
#include "charts/response_chart.h"

#include <QtCharts/QChartView>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// Sets just alfa and the closed-loop poles; every other field keeps its default. Each pole goes
// through DescribePole in the order given and no conjugate is added, so a caller who wants a
// complex pair lists both halves.
modalsynth::analysis::DesignReport PolesReport(float alfa, std::initializer_list<std::complex<double>> poles)
{
    modalsynth::analysis::DesignReport report;
    report.alfa = alfa;
    for (std::complex<double> pole : poles)
        report.closedLoopPoles.push_back(modalsynth::analysis::DescribePole(pole));
    return report;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data feeds its rows to the slot
// of the same name. The tests share no state: each builds its own view and hands the view's chart
// to the object under test. The view is declared first, so it is destroyed last and its chart
// outlives the object drawing on it.
class ChartAxesTest : public QObject {
    Q_OBJECT

private slots:
    // The spans and amplitudes differ in scale so that the axes need different steps and decimals.
    // With the curve amplitude * (1 - exp(-t)), the rows peak at about 1.19, 6.96 and 0.0107.
    void responseAxesHaveNiceTicks_data()
    {
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("amplitude");
        QTest::newRow("five_seconds") << 5.0 << 1.2;
        QTest::newRow("aborted_run") << 2.34 << 7.7;
        QTest::newRow("quarter_seconds") << 1.75 << 0.013;
    }
    void responseAxesHaveNiceTicks()
    {
        QFETCH(double, end);
        QFETCH(double, amplitude);
        QChartView view;
        ResponseChart chart(view.chart());
        chart.Clear(10, QStringLiteral("8.25"));
        // 1001 samples, both ends included: i = 0 gives t = 0 and i = 1000 gives t = end, so the
        // time axis has to cover the whole run.
        for (int i = 0; i <= 1000; ++i) {
            const double t = end * i / 1000;
            chart.Row({t, amplitude * (1 - std::exp(-t)), amplitude * (1 - std::exp(-t)), 5 * std::sin(t)});
        }
        chart.Publish();
        for (QCategoryAxis* axis : {chart.TimeAxis(), chart.OutputAxis(), chart.ControlAxis()})
            CheckNiceLabels(axis);
        // The lower end must be exactly zero, while the upper one may be rounded up past the last
        // sample, as an end of 2.34 is no multiple of a nice step.
        QCOMPARE(chart.TimeAxis()->min(), 0.0);
        QVERIFY(chart.TimeAxis()->max() >= end);
    }

    // Two rows are enough, since the ticks depend on the range and not on the number of samples.
    // The labels are compared as text, so "1.0" in place of "1" would fail.
    void fiveSecondsTickEverySecond()
    {
        QChartView view;
        ResponseChart chart(view.chart());
        chart.Clear(10);
        chart.Row({0, 0, 0, 0});
        chart.Row({5, 1, 1, 1});
        chart.Publish();
        QCOMPARE(chart.TimeAxis()->categoriesLabels(), QStringList({"0", "1", "2", "3", "4", "5"}));
    }

    void sweepChartAxesHaveNiceTicks()
    {
        QChartView view;
        ModalChart chart(view.chart());
        // alfa runs from 2 to 2 + 0.25 * 71 = 19.75. The first curve falls from 0.6 to about 0.15
        // while the second rises from 1.94 to about 19.16, so the two differ widely in range.
        for (int i = 0; i < 72; ++i) {
            const double alfa = 2 + 0.25 * i;
            chart.AddPoint(0, alfa, 0.1 + 1 / alfa, 0);
            chart.AddPoint(1, alfa, alfa * 0.97, 0);
        }
        chart.Publish();
        // CheckNiceLabels reads category labels, which a QValueAxis does not have, so each axis is
        // cast down to the QCategoryAxis it is expected to be.
        for (QValueAxis* axis : {chart.AxisBottom(), chart.AxisLeft(), chart.AxisRight()})
            CheckNiceLabels(qobject_cast<QCategoryAxis*>(axis));
    }

    // The Euler shading runs from the first divergent alfa to the last swept
    // one, but never past the alfa axis (a picture file does not clip): a
    // sweep that plotted up to 10 of its alfa values up to 15 is shaded up to
    // the axis's end; a divergence beyond the axis has no shading at all.
    void eulerShadingStaysOnTheAlfaAxis()
    {
        QChartView view;
        ModalChart chart(view.chart());
        // Plots alfa from 5 to 10 in 11 points; these points, not the swept values below, are what
        // the axis is built from.
        for (int i = 0; i <= 10; ++i) {
            chart.AddPoint(0, 5 + 0.5 * i, 1.0 / (1 + i), 0);
            chart.AddPoint(1, 5 + 0.5 * i, 1.0 + i, 0);
        }
        chart.Publish();
        modalsynth::analysis::SweepChecks checks;
        // Swept alfas run from 5 to 5 + 0.5 * 20 = 15, past the plotted ones. Multiples of a half
        // are exact in float, so no rounding blurs the ends.
        for (int i = 0; i <= 20; ++i)
            checks.sweptAlfas.push_back(5 + 0.5f * static_cast<float>(i));
        checks.euler.divergenceAlfa = 8;
        chart.ShowSweepChecks(checks);
        const QList<QPointF> upper = chart.EulerDivergenceShade()->upperSeries()->points();
        QCOMPARE(upper.size(), 2);
        QCOMPARE(upper.at(0).x(), 8.0);
        QCOMPARE(upper.at(1).x(), chart.AxisBottom()->max());
        // Shows that the axis was not widened to the last swept alfa; without this the check on
        // the shading's right end would prove nothing about clipping.
        QVERIFY(chart.AxisBottom()->max() < 15);
        QVERIFY(chart.EulerDivergenceShade()->isVisible());

        // The same chart is used again, so the shading drawn for 8 has to be taken away: its
        // points must go as well as its visibility.
        checks.euler.divergenceAlfa = 14;
        chart.ShowSweepChecks(checks);
        QVERIFY(!chart.EulerDivergenceShade()->isVisible());
        QCOMPARE(chart.EulerDivergenceShade()->upperSeries()->count(), 0);
    }

    void responseTitleNamesItsAlfa()
    {
        QChartView view;
        ResponseChart chart(view.chart());
        chart.Clear(10, QStringLiteral("8.25"));
        QCOMPARE(view.chart()->title(), QStringLiteral("Переходный процесс, alfa = 8.25"));
        // The mark changes the title and the opacity together, and taking it off must restore both
        // exactly, with the alfa text given to Clear still remembered.
        chart.MarkNotCurrent(true);
        QVERIFY(view.chart()->title().contains(QStringLiteral("результаты для alfa = 8.25")));
        QVERIFY(view.chart()->opacity() < 1);
        chart.MarkNotCurrent(false);
        QCOMPARE(view.chart()->title(), QStringLiteral("Переходный процесс, alfa = 8.25"));
        QCOMPARE(view.chart()->opacity(), 1.0);
    }

    // One view is wider than tall and the other taller than wide, so equal scales cannot come from
    // the shape of the view by chance.
    void poleMapKeepsEqualScales_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(700, 300);
        QTest::newRow("tall") << QSize(300, 600);
    }
    void poleMapKeepsEqualScales()
    {
        QFETCH(QSize, size);
        QChartView view;
        view.resize(size);
        PoleMapChart map(view.chart());
        map.Show(PolesReport(8, {{-1, -2}, {-1, 2}, {-25, 0}, {-60, -5}, {-60, 5}}));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Compares units per pixel across and down with a relative tolerance of 1e-6: a plot of
        // 600 by 200 pixels showing 90 units across must show 30 units down, 0.15 each way. An
        // empty plot is refused first, which also avoids dividing by zero. Both rectangles are
        // read again on each call, so the lambda can be polled.
        auto equalScales = [&] {
            const QRectF plot = view.chart()->plotArea();
            const QRectF shown = map.Shown();
            return !plot.isEmpty() &&
                   std::fabs(shown.width() / plot.width() - shown.height() / plot.height()) <
                       1e-6 * shown.width() / plot.width();
        };
        // The plot area is settled by layout while events are processed, so the condition is
        // retried until it holds or times out instead of being checked once.
        QTRY_VERIFY(equalScales());
        // All poles by default.
        const QRectF shown = map.Shown();
        // The origin is not one of the poles given, yet it must be in view too.
        for (QPointF pole : {QPointF(-60, 5), QPointF(-60, -5), QPointF(-1, 2), QPointF(0, 0)})
            QVERIFY(shown.contains(pole));
        CheckNiceLabels(map.ReAxis());
        CheckNiceLabels(map.ImAxis());
        QCOMPARE(map.ReAxis()->labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
        // The same tick step on both axes.
        const QStringList re = map.ReAxis()->categoriesLabels(), im = map.ImAxis()->categoriesLabels();
        // The first two labels stand for the whole axis because CheckNiceLabels has already
        // checked that there are at least two and that they are evenly spaced.
        QCOMPARE(re[1].toDouble() - re[0].toDouble(), im[1].toDouble() - im[0].toDouble());

        // The wheel's zoom about the origin halves both spans and keeps the origin in place.
        const QPointF origin = view.chart()->mapToPosition({0, 0});
        // The origin's pixel position was taken before the zoom, so it can be compared with the
        // position after it. A factor of 2 halves the span: 80 units across become 40.
        map.ZoomAt(origin, 2);
        QTRY_VERIFY(equalScales());
        QVERIFY(std::fabs(map.Shown().width() - shown.width() / 2) < shown.width() * 1e-6);
        // manhattanLength adds the horizontal and vertical shifts, so together they must stay
        // under one pixel.
        QVERIFY((view.chart()->mapToPosition({0, 0}) - origin).manhattanLength() < 1);

        // The dominant poles: -1 ± 2j and the origin, not -25 or -60.
        map.SetFit(PoleMapChart::Fit::DominantPoles);
        QTRY_VERIFY(equalScales());
        QVERIFY(map.Shown().contains(QPointF(-1, 2)) && map.Shown().contains(QPointF(-1, -2)));
        QVERIFY2(!map.Shown().contains(QPointF(-25, 0)),
                 qPrintable(QString("%1 %2 %3 %4").arg(map.Shown().left()).arg(map.Shown().right()).arg(view.chart()->plotArea().width()).arg(view.chart()->plotArea().height())));
        // Going back to all poles must bring the far pair into view again, although the map was
        // zoomed and refitted in between.
        map.SetFit(PoleMapChart::Fit::AllPoles);
        QTRY_VERIFY(map.Shown().contains(QPointF(-60, 5)));
    }

    void dampingRaysAreLabelled()
    {
        QChartView view;
        view.resize(500, 500);
        PoleMapChart map(view.chart());
        map.Show(PolesReport(8, {{-4, -6}, {-4, 6}, {-12, 0}}));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(!view.chart()->plotArea().isEmpty());
        // i indexes both the damping ratios and the labels, so RayLabel must follow the order of
        // kRayDampings.
        for (std::size_t i = 0; i < std::size(PoleMapChart::kRayDampings); ++i) {
            const double zeta = PoleMapChart::kRayDampings[i];
            const QGraphicsSimpleTextItem* label = map.RayLabel(i);
            QCOMPARE(label->text(), QStringLiteral("ζ = %1").arg(zeta));
            QTRY_VERIFY(label->isVisible());
            QVERIFY(view.chart()->plotArea().contains(label->pos()));
            // The ray through the label's corner makes the angle arccos(ζ) with -Re.
            const QPointF at = view.chart()->mapToValue(label->pos() - QPointF(4, -4));
            // For ζ = 0.5 the angle is arccos(0.5) = 1.047 rad, and a point such as (-1, 1.732)
            // gives atan2(1.732, 1) = 1.047. The real part is negated because the angle is
            // measured from the negative real axis. The tolerance of 0.02 rad is a little over one
            // degree.
            QVERIFY2(std::fabs(std::atan2(at.y(), -at.x()) - std::acos(zeta)) < 0.02,
                     qPrintable(QString("%1 %2").arg(at.x()).arg(at.y())));
        }
    }
};

// Defines main, which runs the slots of the class. The .moc include after it is needed because a
// Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(ChartAxesTest)
#include "chart_axes_test.moc"
