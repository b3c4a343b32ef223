// SPDX-License-Identifier: GPL-3.0-or-later
// The zoomable chart view on Qt's offscreen platform: a dragged rectangle,
// the wheel and the reset change the axes as the mouse asks, with nice ticks,
// and the pole map keeps its equal scales, its ticks and its labels apart.
#include "tests/charts/nice_labels.h"
#include "charts/pole_map_chart.h"
#include "charts/response_chart.h"
#include "charts/zoomable_chart_view.h"

#include <QApplication>
#include <QWheelEvent>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// Where a value of the chart is in the view's viewport.
QPoint ViewPoint(ZoomableChartView& view, QPointF value, QAbstractSeries* series)
{
    // mapToPosition answers in the chart's coordinates and the mouse events need viewport pixels,
    // so the point goes through the scene. mapFromScene rounds to whole pixels: the point hit can
    // lie up to half a pixel from `value`, and the tests allow for that or map the pixel back.
    return view.mapFromScene(view.chart()->mapToScene(view.chart()->mapToPosition(value, series)));
}

// Qt counts 120 units of angle delta to one wheel notch, so 3 notches send 360. A negative count
// turns the wheel the other way, which zooms out.
void Wheel(ZoomableChartView& view, QPoint at, int notches)
{
    QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns. The target is the viewport, since a graphics view gets
    // its mouse and wheel input there.
    QApplication::sendEvent(view.viewport(), &wheel);
}

// The move between press and release carries the rubber band to `to`; both points are viewport
// pixels.
void Drag(ZoomableChartView& view, QPoint from, QPoint to)
{
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view.viewport(), to);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, to);
}

// A response of 0.8 s on a 10 s axis.
void ShowTransient(ResponseChart& response)
{
    response.Clear(10, QStringLiteral("13"));
    for (int i = 0; i <= 1000; ++i) {
        const double t = i * 0.01;
        // At t = 0.8 the decay is exp(-5.33), about 0.005, so the output is within half a percent
        // of 1 and the remaining nine seconds of the axis are nearly flat.
        const double y = 1 - std::exp(-t / 0.15) * std::cos(8 * t);
        response.Row({t, y, y, 5 * std::exp(-t / 0.2)});
    }
    response.Publish();
}

// A copy of an axis's range and labels. It has to be taken before the zoom, as the axis object
// itself is changed in place.
struct Snapshot {
    double min, max;
    QStringList labels;
};

Snapshot Take(QCategoryAxis* axis) { return {axis->min(), axis->max(), axis->categoriesLabels()}; }

// Units per pixel on both axes of the pole map.
std::pair<double, double> Scales(const PoleMapChart& map, const QChart* chart)
{
    // Values divided by pixels: call it only once the chart is laid out, since an empty plot area
    // would divide by zero.
    const QRectF shown = map.Shown(), plot = chart->plotArea();
    return {shown.width() / plot.width(), shown.height() / plot.height()};
}

}  // namespace

class ZoomableChartViewTest : public QObject {
    Q_OBJECT

private slots:
    void aDraggedRectangleShowsTheTransientWithNiceTicks()
    {
        ZoomableChartView view;
        view.resize(900, 500);
        ResponseChart response(view.chart());
        ShowTransient(response);
        view.show();
        // The plot area stays empty until the event loop has laid the chart out, and positions
        // mapped before that would be meaningless.
        QTRY_VERIFY(!view.chart()->plotArea().isEmpty());
        const Snapshot time = Take(response.TimeAxis()), output = Take(response.OutputAxis());
        QCOMPARE(time.min, 0.0);
        QCOMPARE(time.max, 10.0);

        QLineSeries* y = response.Series(ResponseChart::kY);
        // The rectangle runs from the top of the output axis to its bottom, so the drag is meant
        // to narrow the time axis alone.
        Drag(view, ViewPoint(view, {0, output.max}, y), ViewPoint(view, {0.8, output.min}, y));
        QTRY_VERIFY(view.Zoomed());
        // The time axis shows 0 to 0.8 s to within a pixel.
        const double pixel = 10.0 / view.chart()->plotArea().width();
        // The allowance is two pixels of the 10 s axis, because the corners were rounded to whole
        // pixels: on a plot 800 pixels wide a pixel is 0.0125 s, and 0.025 s is allowed.
        QVERIFY2(std::fabs(response.TimeAxis()->min()) <= 2 * pixel, qPrintable(QString::number(response.TimeAxis()->min())));
        QVERIFY2(std::fabs(response.TimeAxis()->max() - 0.8) <= 2 * pixel, qPrintable(QString::number(response.TimeAxis()->max())));
        // The drag was aimed through the y series, yet the control axis must come out with nice
        // ticks too.
        for (QCategoryAxis* axis : {response.TimeAxis(), response.OutputAxis(), response.ControlAxis()})
            CheckNiceLabels(axis);
        QVERIFY(response.TimeAxis()->categoriesLabels().size() >= 4);
        // isVisible() is true only when the parents are shown as well, so this relies on
        // view.show() above.
        QVERIFY(view.ResetButton()->isVisible());

        // A double click goes back to the chart's own ranges and ticks.
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, ViewPoint(view, {5, 0.5}, y));
        QTRY_VERIFY(!view.Zoomed());
        // QCOMPARE's tolerance for doubles is relative, so against a minimum of 0 it accepts
        // nothing but 0. The reset must put the saved range back; scaling the zoomed one up to
        // nearly the same numbers would fail.
        QCOMPARE(response.TimeAxis()->min(), time.min);
        QCOMPARE(response.TimeAxis()->max(), time.max);
        QCOMPARE(response.TimeAxis()->categoriesLabels(), time.labels);
        QCOMPARE(response.OutputAxis()->categoriesLabels(), output.labels);
        QVERIFY(!view.ResetButton()->isVisible());
    }

    // With a factor of 1.25 a notch, the 10 s axis becomes 8 s for one notch in, 5.12 s for three
    // in and 15.625 s for two out.
    void theWheelZoomsAboutThePointUnderIt_data()
    {
        QTest::addColumn<int>("notches");
        QTest::newRow("in one") << 1;
        QTest::newRow("in three") << 3;
        QTest::newRow("out two") << -2;
    }

    void theWheelZoomsAboutThePointUnderIt()
    {
        QFETCH(int, notches);
        ZoomableChartView view;
        view.resize(900, 500);
        ResponseChart response(view.chart());
        ShowTransient(response);
        view.show();
        QTRY_VERIFY(!view.chart()->plotArea().isEmpty());
        QLineSeries* y = response.Series(ResponseChart::kY);
        const double low = response.TimeAxis()->min(), high = response.TimeAxis()->max();
        const double outputLow = response.OutputAxis()->min(), outputHigh = response.OutputAxis()->max();
        const QPoint at = ViewPoint(view, {2, 0.5}, y);
        // The pixel is mapped back to a value because rounding moved it off (2, 0.5). Comparing
        // with the round numbers instead would fail the 1e-6 check below even when the zoom holds
        // its centre.
        const QPointF before = view.chart()->mapToValue(view.chart()->mapFromScene(view.mapToScene(at)), y);
        Wheel(view, at, notches);
        QTRY_VERIFY(view.Zoomed());
        // A quarter per notch, on every axis.
        const double factor = std::pow(1.25, notches);
        // Multiplying the new span by the factor must give the old one: 5.12 * 1.953125 = 10 for
        // three notches in, 15.625 * 0.64 = 10 for two out.
        QVERIFY(std::fabs((response.TimeAxis()->max() - response.TimeAxis()->min()) * factor - (high - low)) < 1e-9 * (high - low) + 1e-6);
        QVERIFY(std::fabs((response.OutputAxis()->max() - response.OutputAxis()->min()) * factor - (outputHigh - outputLow)) < 1e-6);
        const QPointF after = view.chart()->mapToValue(view.chart()->mapFromScene(view.mapToScene(at)), y);
        QVERIFY2(std::fabs(after.x() - before.x()) < 1e-6 && std::fabs(after.y() - before.y()) < 1e-6,
                 qPrintable(QString("%1 %2 -> %3 %4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
        CheckNiceLabels(response.TimeAxis());
        CheckNiceLabels(response.ControlAxis());

        // No wait follows, so the action must have restored the ranges by the time trigger()
        // returns.
        view.ResetAction()->trigger();
        QCOMPARE(view.ResetAction()->text(), QStringLiteral("Сбросить масштаб"));
        QCOMPARE(response.TimeAxis()->min(), low);
        QCOMPARE(response.TimeAxis()->max(), high);
        QCOMPARE(response.OutputAxis()->min(), outputLow);
    }

    void aNewResponseEndsTheZoomAndBecomesWhatTheResetShows()
    {
        ZoomableChartView view;
        view.resize(900, 500);
        ResponseChart response(view.chart());
        ShowTransient(response);
        view.show();
        QTRY_VERIFY(!view.chart()->plotArea().isEmpty());
        Wheel(view, ViewPoint(view, {2, 0.5}, response.Series(ResponseChart::kY)), 2);
        QTRY_VERIFY(view.Zoomed());
        // The view is still zoomed here, which is the point of the test: the new data arrives over
        // a zoomed chart.
        response.Clear(10, QStringLiteral("14"));
        // The rows stop at 4 s although Clear was given 10, and the axis is expected to end at 4,
        // where the data does.
        for (int i = 0; i <= 400; ++i)
            response.Row({i * 0.01, 0.5, 0.5, 1});
        response.Publish();
        QVERIFY(!view.Zoomed());
        const Snapshot time = Take(response.TimeAxis()), control = Take(response.ControlAxis());
        QCOMPARE(time.max, 4.0);
        // The view is no longer zoomed, so this must change nothing. Ranges remembered from before
        // the wheel would bring the 10 s axis back.
        view.ResetZoom();
        QCOMPARE(Take(response.TimeAxis()).labels, time.labels);
        QCOMPARE(Take(response.ControlAxis()).min, control.min);
        QCOMPARE(Take(response.ControlAxis()).max, control.max);
    }

    void thePoleMapZoomsWithEqualScalesTicksOnBothAxesAndLabelsApart_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dominant");
        QTest::addColumn<int>("notches");
        QTest::newRow("narrow, all poles") << QSize(300, 320) << false << 0;
        QTest::newRow("narrow, zoomed in") << QSize(300, 320) << false << 4;
        QTest::newRow("wide and low, all poles") << QSize(900, 260) << false << 0;
        QTest::newRow("wide and low, dominant, zoomed out") << QSize(900, 260) << true << -3;
        QTest::newRow("tall, dominant, zoomed in") << QSize(320, 700) << true << 6;
    }

    void thePoleMapZoomsWithEqualScalesTicksOnBothAxesAndLabelsApart()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dominant);
        QFETCH(int, notches);
        ZoomableChartView view;
        view.resize(size);
        PoleMapChart map(view.chart());  // takes the view's zoom
        modalsynth::analysis::DesignReport report;
        report.alfa = 13;
        // The pair at -190 lies more than ten times farther left than the other poles, so showing
        // all of them takes a far wider area than the group near the origin.
        for (std::complex<double> pole : {std::complex<double>(-11.2, 6.5), {-11.2, -6.5}, {-18, 0}, {-190, 40}, {-190, -40}})
            report.closedLoopPoles.push_back(modalsynth::analysis::DescribePole(pole));
        for (int i = 0; i < 3; ++i)
            report.designPoles.push_back(modalsynth::analysis::DescribePole({-13, 0}));
        map.Show(report);
        map.SetFit(dominant ? PoleMapChart::Fit::DominantPoles : PoleMapChart::Fit::AllPoles);
        view.show();
        QTRY_VERIFY(!view.chart()->plotArea().isEmpty());
        // Read after SetFit and before the wheel: this is the area the final reset has to return
        // to.
        const QRectF fitted = map.Shown();
        if (notches != 0)
            Wheel(view, view.viewport()->rect().center(), notches);
        // Zero notches send no event, and the row then checks that fitting alone does not count as
        // a zoom.
        QTRY_COMPARE(view.Zoomed(), notches != 0);
        const auto [reScale, imScale] = Scales(map, view.chart());
        QVERIFY2(std::fabs(reScale / imScale - 1) < 0.02, qPrintable(QString("%1 %2").arg(reScale).arg(imScale)));
        CheckNiceLabels(map.ReAxis());
        CheckNiceLabels(map.ImAxis());
        // Starts null, which intersects nothing, so the first visible label passes. After that it
        // holds the previous visible label, and hidden ones leave it unchanged.
        QRectF taken;
        for (std::size_t i = 0; i < std::size(PoleMapChart::kRayDampings); ++i) {
            const QGraphicsSimpleTextItem* label = map.RayLabel(i);
            if (!label->isVisible())
                continue;
            // The bounding box is in the label's own coordinates and plotArea in the chart's, so
            // it is mapped to the parent first.
            const QRectF rect = label->mapRectToParent(label->boundingRect());
            QVERIFY2(!rect.intersects(taken), qPrintable(label->text()));
            QVERIFY(view.chart()->plotArea().contains(rect));
            taken = rect;
        }
        // Zooming in may push the rays' labels out of view, so the first two are required only
        // when fitted or zoomed out.
        if (notches <= 0)
            QVERIFY2(map.RayLabel(0)->isVisible() && map.RayLabel(1)->isVisible(), "a ζ label is missing");

        // A dragged rectangle is shown whole, the scales still equal.
        const QRect band(view.viewport()->rect().center() - QPoint(60, 40), QSize(120, 50));
        // The corners are turned into values before the drag, because the drag changes the axes
        // they are read from.
        const QRectF wanted(view.chart()->mapToValue(view.chart()->mapFromScene(view.mapToScene(band.topLeft())), nullptr),
                            view.chart()->mapToValue(view.chart()->mapFromScene(view.mapToScene(band.bottomRight())), nullptr));
        Drag(view, band.topLeft(), band.bottomRight());
        const QRectF shown = map.Shown();
        // Pixels grow downwards and imaginary values upwards, so `wanted` has a negative height.
        // Normalizing swaps its edges: from 5 down to -1 becomes top -1, bottom 5.
        const QRectF asked = wanted.normalized();
        // Containment is checked, not equality. The band is 119 by 49 pixels between its corners,
        // so in a square plot equal scales must show more height than was asked. The 1e-9 absorbs
        // rounding.
        QVERIFY(shown.left() <= asked.left() + 1e-9 && shown.right() >= asked.right() - 1e-9);
        QVERIFY(shown.top() <= asked.top() + 1e-9 && shown.bottom() >= asked.bottom() - 1e-9);
        const auto [reZoomed, imZoomed] = Scales(map, view.chart());
        QVERIFY(std::fabs(reZoomed / imZoomed - 1) < 0.02);
        CheckNiceLabels(map.ImAxis());

        // One reset must undo the wheel and the drag together, not step back to the wheel's zoom.
        view.ResetZoom();
        QVERIFY(!view.Zoomed());
        QCOMPARE(map.Shown(), fitted);
    }
};

// Supplies main() with a QApplication and runs the private slots; a slot ending in _data fills the
// rows for the test of the same name.
QTEST_MAIN(ZoomableChartViewTest)
#include "zoomable_chart_view_test.moc"
