// SPDX-License-Identifier: GPL-3.0-or-later
// The design view's frequency panels and response switches on Qt's offscreen
// platform: the Bode chart's marks against L(jw) evaluated here on its own,
// the margins along alfa against the published figures of the shipped file,
// the clipped run and the spread drawn over the response, stale results
// marked, every chart saved as PNG and SVG, and stored designs in colours
// of their own.
#include "tests/ui/design_view_under_test.h"
#include "params/file_store.h"
#include "engine/null_sinks.h"
#include "charts/response_overlays.h"
#include "ui/response_window.h"
#include "engine/synthesis_engine.h"
#include "tests/support/test_support.h"
#include "charts/zoomable_chart_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QWheelEvent>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QScatterSeries>
#include <QtTest/QtTest>

#include <cmath>
#include <complex>
#include <fstream>
#include <iterator>
#include <numbers>

namespace {

// L(jw) of the loop broken at the plant input for the shipped plant, with the
// modal coefficients worked out here: s (a2 s^2 + a1 s + 1) + Ku Ke (b2 s^2 +
// b1 s + 1) = a2 (s^3 + c2 W s^2 + c1 W^2 s + W^3), and the two lags
// 1 / (part s + 1). The binomial pattern: c2 = c1 = 3 and W = alfa.
std::complex<double> PatternLoop(double c2, double c1, double W, double w)
{
    // These repeat a2, a1 and part of the example file, so a change of that file has to be made
    // here too, or each check against this formula fails.
    const double a2 = 0.01, a1 = 0.2, part = 0.01;
    // Follows from the constant terms: at W = 13 it is 0.01 * 2197 = 21.97.
    const double gain = a2 * W * W * W;  // Ku Ke
    // Matching s^2 gives a1 + gain b2 = a2 c2 W, and matching s gives 1 + gain b1 = a2 c1 W^2. For
    // c2 = c1 = 3 and W = 13: b2 = (0.39 - 0.2) / 21.97 = 0.00865 and b1 = (5.07 - 1) / 21.97 =
    // 0.185.
    const double b2 = (c2 * W * a2 - a1) / gain, b1 = (c1 * W * W * a2 - 1) / gain;
    const std::complex<double> s(0, w), lag = part * s + 1.0;
    // The lags take no part in the matching above and are applied only here. The factor s in the
    // denominator means w must not be 0.
    return gain * (b2 * s * s + b1 * s + 1.0) / (s * (a2 * s * s + a1 * s + 1.0) * lag * lag);
}

std::complex<double> Loop(double alfa, double w) { return PatternLoop(3, 3, alfa, w); }

double Degrees(double radians) { return radians * 180 / std::numbers::pi; }

// How far `degrees` is from -180 modulo 360.
double FromHalfTurn(double degrees) { return std::remainder(degrees + 180, 360); }

// The y of the series' point at x (a point must stand there).
std::optional<double> At(const QXYSeries* series, double x, double tolerance = 1e-6)
{
    // The first point within the tolerance wins. With a tolerance of 0 the two x must be exactly
    // equal.
    for (const QPointF& point : series->points())
        if (std::fabs(point.x() - x) <= tolerance)
            return point.y();
    // A missing point is kept apart from a y of 0. Callers choose a fallback that fails their own
    // check, such as 1e9 where a y near 0 is expected.
    return std::nullopt;
}

// A file that cannot be opened gives an empty array, so the checks for a signature or a text
// inside it fail as they should.
QByteArray Contents(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this line from being parsed as the
    // declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return QByteArray::fromStdString(bytes);
}

// Every colour a chart's series draws with: lines, points and areas (areas have no pen).
QList<QColor> SeriesColours(QChart* chart)
{
    QList<QColor> colours;
    for (QAbstractSeries* series : chart->series()) {
        // The scatter series has to be asked for before QXYSeries, its base class. Otherwise its
        // points would be judged by the pen of their outline instead of the colour that fills
        // them.
        if (auto* area = qobject_cast<QAreaSeries*>(series))
            colours << area->brush().color();
        else if (auto* scatter = qobject_cast<QScatterSeries*>(series))
            colours << scatter->color();
        else if (auto* line = qobject_cast<QXYSeries*>(series))
            colours << line->pen().color();
    }
    return colours;
}

// Far apart in RGB, ignoring transparency.
bool FarApart(QColor a, QColor b)
{
    // The straight distance between the two colours: a difference of 40 in each channel gives 69.3
    // and passes, 30 in each gives 52.0 and does not.
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue()) >= 60;
}

}  // namespace

// QObject has to be the first base, as moc requires. The tests that open a view share the window
// and dir of the second base, which cleanup() empties after each of them. Results may arrive some
// time after a request, so the tests wait with the QTRY macros before they read a chart.
class DesignPanelsTest : public QObject, private DesignViewUnderTest {
    Q_OBJECT

private:
    // Finds the tab by its visible title, so a renamed tab fails here. QFAIL returns from this
    // helper only: the calling test is marked as failed but goes on.
    void OpenTab(const QString& title)
    {
        QTabWidget* tabs = window->Tabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == title) {
                tabs->setCurrentIndex(i);
                return;
            }
        QFAIL(qPrintable(QStringLiteral("no tab ") + title));
    }

private slots:
    // QtTest calls this slot by its name after each test function, a failed one included, so no
    // test has to tidy up for itself.
    void cleanup()
    {
        // The window goes before the folder that holds the file it was opened on.
        window.reset();
        dir.reset();
    }

    void storedDesignsTakeColoursNoOtherCurveOfTheViewUses()
    {
        // All three are built before the colours are read, so the series they put into the two
        // charts at construction count as taken.
        QChart responseChart, poleChart;
        ResponseChart response(&responseChart);
        ResponseOverlays overlays(response);
        PoleMapChart poles(&poleChart);
        const QList<QColor> taken = SeriesColours(&responseChart) + SeriesColours(&poleChart);
        // With an empty or very short list the loops below would pass while comparing next to
        // nothing.
        QVERIFY(taken.size() >= 10);
        for (std::size_t i = 0; i < modalsynth::analysis::StoredDesigns::kMost; ++i) {
            const QColor colour = StoredDesignsPanel::Colour(i);
            for (const QColor& other : taken)
                QVERIFY2(FarApart(colour, other), qPrintable(colour.name() + " ~ " + other.name()));
            // Takes each pair of stored colours once and leaves out a colour against itself, whose
            // distance is 0.
            for (std::size_t j = 0; j < i; ++j)
                QVERIFY2(FarApart(colour, StoredDesignsPanel::Colour(j)), qPrintable(colour.name()));
        }
    }

    void bodeChartMarksTheCrossoversWhereTheLoopCrossesUnitGainAndMinus180()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile, 13);
        OpenTab(QStringLiteral("Частотные характеристики"));
        // The chart may lag behind the view, so its marks are read only after the panel says they
        // belong to the design asked for.
        QTRY_VERIFY(view.Frequency().Current());
        BodeChart& bode = view.Frequency().Chart();
        QCOMPARE(bode.FrequencyAxis()->base(), 10.0);

        const QList<QPointF> gainMarks = bode.GainCrossovers()->points();
        QCOMPARE(gainMarks.size(), 1);
        for (const QPointF& mark : gainMarks) {
            // The mark is put into the formula above and not compared with the chart's own curve,
            // so a wrong curve cannot vouch for its own marks.
            QVERIFY2(std::fabs(std::abs(Loop(13, mark.x())) - 1) < 1e-4, qPrintable(QString::number(mark.x())));
            QVERIFY(std::fabs(mark.y()) < 1e-3);  // on the magnitude curve at 0 dB
            // The curve needs a point of its own at the crossing. Without it the mark would lie
            // beside the straight line drawn between two neighbouring samples.
            QCOMPARE(At(bode.Magnitude(), mark.x()).value_or(1e9), mark.y());
        }
        const QList<QPointF> phaseMarks = bode.PhaseCrossovers()->points();
        QVERIFY(!phaseMarks.isEmpty());
        for (const QPointF& mark : phaseMarks) {
            // std::arg gives an angle between -180 and 180, while the chart's phase runs on
            // without a jump. FromHalfTurn makes -180, 180 and -540 all come out as 0, so the two
            // can be judged alike.
            QVERIFY2(std::fabs(FromHalfTurn(Degrees(std::arg(Loop(13, mark.x()))))) < 1e-3,
                     qPrintable(QString::number(mark.x())));
            QVERIFY(std::fabs(FromHalfTurn(mark.y())) < 1e-3);
            QCOMPARE(At(bode.Phase(), mark.x()).value_or(1e9), mark.y());
        }
        // The published margins of the shipped file at alfa = 13.
        QVERIFY(std::fabs(gainMarks.front().x() - 18.91) < 0.01);
        QVERIFY(std::fabs(phaseMarks.front().x() - 98.58) < 0.01);
        QCOMPARE(bode.GainCrossovers()->name(), QStringLiteral("запас по фазе 65.17° при ω = 18.91 рад/с"));
        // The two forms of the margin are one ratio: 20 log10(10.22) = 20.19 dB.
        QCOMPARE(bode.PhaseCrossovers()->name(), QStringLiteral("запас по амплитуде 20.19 дБ (×10.22) при ω = 98.58 рад/с"));
        const QString title = bode.Magnitude()->chart()->title();
        QVERIFY2(title.startsWith(QStringLiteral("Частотные характеристики, alfa = 13: ")), qPrintable(title));
        // Delay margin: 65.17 degrees in radians over 18.91 rad/s.
        QVERIFY2(title.contains(QStringLiteral("запас по запаздыванию 0.0601")), qPrintable(title));
        QVERIFY2(title.contains(QStringLiteral("Ms = 1.313 при ω = 42.16 рад/с")), qPrintable(title));

        // Every point of the curves is L(jw) itself, the phase continuous.
        const QList<QPointF> magnitude = bode.Magnitude()->points(), phase = bode.Phase()->points();
        QCOMPARE(magnitude.size(), phase.size());
        QVERIFY(magnitude.size() > 100);
        // A step of 7 samples the whole length of the curve. The phase is compared modulo 360,
        // because std::arg knows nothing of full turns.
        for (qsizetype i = 0; i < magnitude.size(); i += 7) {
            const std::complex<double> loop = Loop(13, magnitude[i].x());
            QVERIFY(std::fabs(magnitude[i].y() - 20 * std::log10(std::abs(loop))) < 1e-3);
            QVERIFY(std::fabs(std::remainder(phase[i].y() - Degrees(std::arg(loop)), 360)) < 1e-3);
        }
        // The check modulo 360 above cannot see a wrapped phase. Between neighbours a wrap would
        // show as a jump of almost 360 degrees, far over the limit of 45.
        for (qsizetype i = 1; i < phase.size(); ++i)
            QVERIFY(std::fabs(phase[i].y() - phase[i - 1].y()) < 45);
        // The axis has to leave a decade on both sides of the crossovers: with 18.91 and 98.58 it
        // starts at 1.891 or lower and ends at 985.8 or higher.
        QVERIFY(bode.FrequencyAxis()->min() <= gainMarks.front().x() / 10);
        QVERIFY(bode.FrequencyAxis()->max() >= phaseMarks.back().x() * 10);
    }

    void staleBodeChartSaysSoUntilTheDesignAskedForIsShown()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile, 13);
        QTRY_VERIFY(view.Frequency().Current());
        const QChart* chart = view.Frequency().Chart().Magnitude()->chart();
        // A copy of the points before the input changes, to show later that the stale curve was
        // kept and not cleared or recomputed.
        const QList<QPointF> shown = view.Frequency().Chart().Magnitude()->points();

        Type(QStringLiteral("abc"));
        // "abc" is not a number, so there is no new design to draw. The old curves stay in view,
        // dimmed and with their alfa named as not current, in this chart and in the margins chart
        // alike.
        QTRY_VERIFY(!view.ResultsCurrent());
        QVERIFY2(chart->title().contains(QStringLiteral("результаты для alfa = 13 (не текущие)")), qPrintable(chart->title()));
        QVERIFY(chart->opacity() < 1);
        QVERIFY(!view.Frequency().Current());
        QCOMPARE(view.Frequency().Chart().Magnitude()->points(), shown);
        QVERIFY(view.Margins().Chart().CurrentAlfa()->name().contains(QStringLiteral("(не текущая)")));

        Type(QStringLiteral("9"));
        // A valid alfa has to clear each of those marks again: title, opacity and the name of the
        // current alfa.
        QTRY_VERIFY(view.Frequency().Current());
        QTRY_COMPARE(view.Frequency().ShownAlfa(), 9.0f);
        QVERIFY2(chart->title().startsWith(QStringLiteral("Частотные характеристики, alfa = 9:")), qPrintable(chart->title()));
        QCOMPARE(chart->opacity(), 1.0);
        QTRY_COMPARE(view.Margins().Chart().CurrentAlfa()->name(), QStringLiteral("текущая alfa = 9"));
    }

    void marginsAlongAlfaHaveThePublishedFiguresTheGuidesTheCurrentAlfaAndTheOptimum()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile, 13);
        OpenTab(QStringLiteral("Запасы по alfa"));
        // Busy() alone could also be false before the first computation has begun, so the count
        // has to show that one has finished.
        QTRY_VERIFY(view.Margins().ShownCount() > 0 && !view.Margins().Busy());
        QTRY_COMPARE(view.ShownCount(), 1);
        MarginsChart& chart = view.Margins().Chart();
        // The end of the sweep is left out: (15 - 5) / 0.5 = 20 values, the last of them 14.5.
        QCOMPARE(chart.SensitivityPeak()->count(), 20);  // 5, 5.5, ..., 14.5
        // The same figures as in the Bode chart's test at this alfa, so the two panels cannot
        // drift apart unnoticed. A missing point counts as 0 and fails.
        QVERIFY(std::fabs(At(chart.GainMarginDb(), 13).value_or(0) - 20.19) < 0.01);
        QVERIFY(std::fabs(At(chart.PhaseMarginDeg(), 13).value_or(0) - 65.17) < 0.01);
        QVERIFY(std::fabs(At(chart.SensitivityPeak(), 13).value_or(0) - 1.313) < 0.001);

        // The guides, each named as a guide, at Ms = 2, 30 degrees and 6 dB.
        const QList<QLineSeries*> guides = chart.Guides();
        // In the order in which Guides() returns its lines; the loop pairs them by index. Equal y
        // at both ends makes each guide a horizontal line.
        const double levels[] = {2, 30, 6};
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(guides[i]->name().startsWith(QStringLiteral("ориентир")), qPrintable(guides[i]->name()));
            QCOMPARE(guides[i]->at(0).y(), levels[i]);
            QCOMPARE(guides[i]->at(1).y(), levels[i]);
        }
        QCOMPARE(chart.CurrentAlfa()->at(0).x(), 13.0);
        QCOMPARE(chart.CurrentAlfa()->name(), QStringLiteral("текущая alfa = 13"));

        // The optimum is the one the sweep chooses from the same file.
        modalsynth::NullLog log;
        modalsynth::NullChart sweepChart;
        modalsynth::NullEvents events;
        // Reads the very file the view was opened on, so the expected optimum comes from the sweep
        // command itself and not from a number copied into the test.
        modalsynth::SynthesisEngine engine(dir->Path() / "modalsynth.txt", log);
        engine.SweepCommand(sweepChart, events);
        QVERIFY(engine.sweepOptimum.has_value());
        // Two points make the line that marks the optimum. The series is empty when none was
        // sought, as in the test of the long sweep.
        QCOMPARE(chart.Optimum()->count(), 2);
        QCOMPARE(chart.Optimum()->at(0).x(), static_cast<double>(engine.sweepOptimum->alfa));

        // The slider moves the current alfa at once, the margins stay.
        auto* slider = Child<QSlider>("alfaSlider");
        // The slider counts swept values from 0, so position 2 is 5 + 2 * 0.5 = 6.
        slider->setValue(2);
        QTRY_COMPARE(view.ShownAlfa(), 6.0f);
        QCOMPARE(chart.CurrentAlfa()->at(0).x(), 6.0);
        // The margins cover the whole sweep and do not depend on the alfa shown, so moving the
        // slider must not start them again.
        QVERIFY(!view.Margins().Busy());
        QVERIFY(view.Margins().Note().isEmpty());
    }

    // Butterworth: s^3 + 2 s^2 + 2 s + 1 has its roots at -1 and -0.5 ± 0.866j,
    // so alfa = 0.5 W: W = 26 at alfa = 13.
    void aPatternChosenInTheViewReachesTheMarginsTheirOptimumAndTheBodeChart()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile, 13);
        QTRY_VERIFY(view.Margins().ShownCount() > 0 && !view.Margins().Busy());
        QTRY_VERIFY(view.Frequency().Current());
        // Both are taken before the pattern changes: the count lets the wait below tell a new
        // result from the one already there, and the optimum is compared with the new one at the
        // end.
        const int marginsShown = view.Margins().ShownCount();
        const double binomialOptimum = view.Margins().Chart().Optimum()->at(0).x();
        auto* choice = Child<QComboBox>("formChoice");
        // Looks the entry up by the enum value stored with it, so neither its place in the list
        // nor its label matters.
        choice->setCurrentIndex(choice->findData(static_cast<int>(modalsynth::PoleForm::Butterworth)));
        QTRY_VERIFY(view.Margins().ShownCount() > marginsShown && !view.Margins().Busy());
        // A count of 2 stands for the design made on opening and the one made for the new pattern.
        QTRY_VERIFY(view.ShownCount() == 2 && view.Frequency().Current());

        // The optimum is the sweep's on the same file with the pattern written into it.
        const std::filesystem::path butterworth =
            dir->Write("butterworth.txt", std::string(modalsynth::test::kExampleFile) + "\n[Design]\nform=butterworth\n");
        modalsynth::NullLog log;
        modalsynth::NullChart sweepChart;
        modalsynth::NullEvents events;
        modalsynth::SynthesisEngine engine(butterworth, log);
        engine.SweepCommand(sweepChart, events);
        QVERIFY(engine.sweepOptimum.has_value());
        MarginsChart& margins = view.Margins().Chart();
        QCOMPARE(margins.Optimum()->count(), 2);
        QCOMPARE(margins.Optimum()->at(0).x(), static_cast<double>(engine.sweepOptimum->alfa));
        // If both patterns had the same optimum, the comparison above would hold even with the
        // choice ignored.
        QVERIFY(margins.Optimum()->at(0).x() != binomialOptimum);

        // The Bode chart's gain crossover is the Butterworth loop's.
        const QList<QPointF> gainMarks = view.Frequency().Chart().GainCrossovers()->points();
        QVERIFY(!gainMarks.isEmpty());
        for (const QPointF& mark : gainMarks)
            QVERIFY2(std::fabs(std::abs(PatternLoop(2, 2, 26, mark.x())) - 1) < 1e-4, qPrintable(QString::number(mark.x())));
        // The same crossover must miss unit gain on the binomial loop by more than 0.01, or a
        // chart still drawn for the old pattern could pass too.
        QVERIFY(std::fabs(std::abs(Loop(13, gainMarks.front().x())) - 1) > 1e-2);
    }

    void withEightStoredDesignsAndBothSwitchesNoWidgetCoversAChartAndTheViewFitsA1366By768Screen()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile, 5);
        QTRY_COMPARE(view.ShownCount(), 1);
        for (int i = 0; i < 8; ++i) {
            Type(QString::number(5 + i));
            // Remember() is called only when the typed alfa is shown, nothing is being computed
            // and the results are current; earlier it could meet the design before.
            QTRY_VERIFY(view.ShownAlfa() == static_cast<float>(5 + i) && !view.Busy() && view.ResultsCurrent());
            view.Remember();
        }
        QCOMPARE(view.Stored()->Designs().All().size(), std::size_t{8});
        Child<QCheckBox>("clipSwitch")->setChecked(true);
        Child<QCheckBox>("spreadSwitch")->setChecked(true);
        // The two overlays together may need more than the 5 seconds a QTRY macro waits by
        // default, so this one allows 120 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!view.Overlays().Busy(), 120000);
        QVERIFY(!view.Overlays().Figures().isEmpty());

        // A 1366 × 768 screen less a title bar and a panel.
        QVERIFY2(view.width() <= 1366 && view.height() <= 700, qPrintable(QStringLiteral("%1 x %2, minimum %3 x %4").arg(view.width()).arg(view.height()).arg(view.minimumSizeHint().width()).arg(view.minimumSizeHint().height())));
        // The size above holds for this moment only. The minimum hint tells whether the layout
        // could still force the window to grow beyond the screen.
        QVERIFY(view.minimumSizeHint().width() <= 1366 && view.minimumSizeHint().height() <= 700);
        auto* text = Child<QPlainTextEdit>("report");
        // With all the panels in place the report must still show twelve lines without scrolling.
        QVERIFY2(text->viewport()->height() >= 12 * text->fontMetrics().lineSpacing(),
                 qPrintable(QString::number(text->viewport()->height())));

        for (const char* name : {"responseChart", "poleMap"}) {
            auto* chart = Child<QChartView>(name);
            // Widgets with different parents have positions in different coordinates, so each
            // rectangle is mapped to the window before they are compared.
            const QRect area(chart->mapTo(window.get(), QPoint(0, 0)), chart->size());
            QVERIFY(area.height() >= chart->minimumHeight());
            for (QWidget* other : window->findChildren<QWidget*>()) {
                // A parent encloses the chart and a child lies inside it, so their overlap is
                // natural. Hidden widgets cover nothing.
                if (!other->isVisible() || other == chart || chart->isAncestorOf(other) || other->isAncestorOf(chart))
                    continue;
                const QRect rect(other->mapTo(window.get(), QPoint(0, 0)), other->size());
                QVERIFY2(!area.intersects(rect), qPrintable(QStringLiteral("%1 covers %2")
                                                                .arg(QString::fromLatin1(other->metaObject()->className()),
                                                                     QString::fromLatin1(name))));
            }
        }
    }

    // The response chart and the pole map of the design view zoom: a dragged
    // rectangle and the wheel, a reset going back to the ranges they chose.
    void theResponseChartAndThePoleMapZoomAndReset()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile, 13);
        QTRY_VERIFY(view.ShownCount() == 1 && !view.Busy());
        auto* response = Child<ZoomableChartView>("responseChart");
        QCategoryAxis* time = view.Response().TimeAxis();
        const double end = time->max();
        // The plot area is in the chart's own coordinates. The two corners below go through the
        // scene to pixels of the viewport, and stay one unit inside the top and bottom edges.
        const QRectF plot = response->chart()->plotArea();
        // The first tenth of the time axis, the whole height.
        const QPoint from = response->mapFromScene(response->chart()->mapToScene(plot.topLeft() + QPointF(1, 1)));
        const QPoint to = response->mapFromScene(
            response->chart()->mapToScene(QPointF(plot.left() + plot.width() / 10, plot.bottom() - 1)));
        // Sent to the viewport, because a scroll area such as the chart view receives its mouse
        // events there.
        QTest::mousePress(response->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(response->viewport(), to);
        QTest::mouseRelease(response->viewport(), Qt::LeftButton, {}, to);
        QVERIFY(response->Zoomed());
        // The drag covers a tenth of the axis. The limit of a fifth leaves room for the rounding
        // to whole pixels.
        QVERIFY2(time->max() < end / 5, qPrintable(QString::number(time->max())));
        response->ResetAction()->trigger();
        QVERIFY(!response->Zoomed());
        QCOMPARE(time->max(), end);

        auto* poles = Child<ZoomableChartView>("poleMap");
        const double width = view.PoleMap().ReAxis()->max() - view.PoleMap().ReAxis()->min();
        // One notch of a usual wheel is 120, so 240 turns it by two notches. The pointer stands at
        // the centre of the map.
        QWheelEvent wheel(QPointF(poles->viewport()->rect().center()), poles->viewport()->mapToGlobal(poles->viewport()->rect().center()),
                          QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(poles->viewport(), &wheel);
        QVERIFY(poles->Zoomed());
        const double zoomed = view.PoleMap().ReAxis()->max() - view.PoleMap().ReAxis()->min();
        QVERIFY2(zoomed < width * 0.8, qPrintable(QStringLiteral("%1 of %2").arg(zoomed).arg(width)));
        poles->ResetAction()->trigger();
        QCOMPARE(view.PoleMap().ReAxis()->max() - view.PoleMap().ReAxis()->min(), width);
    }

    void marginsOfChangedParametersAreMarkedBusyUntilRecomputed()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile, 13);
        QTRY_VERIFY(view.Margins().ShownCount() > 0 && !view.Margins().Busy());
        const double before = At(view.Margins().Chart().GainMarginDb(), 13).value_or(0);
        std::string text = modalsynth::test::kExampleFile;
        // The text must contain "Ku=2", since replace() throws when find() returns npos.
        text.replace(text.find("Ku=2"), 4, "Ku=3");
        modalsynth::WriteFileAtomically(dir->Path() / "modalsynth.txt", text);
        // Saved as the editor saves: at once the busy mark on the old margins.
        view.ParametersSaved(dir->Path() / "modalsynth.txt");
        // Checked without waiting: no event is processed in between, so ParametersSaved itself has
        // to set the mark before it returns.
        QVERIFY(view.Margins().Busy());
        QCOMPARE(view.Margins().Note(), QStringLiteral("расчет запасов…"));
        QCOMPARE(view.Margins().Chart().GainMarginDb()->chart()->title(),
                 QStringLiteral("Запасы устойчивости по alfa (расчет запасов…)"));
        QVERIFY(view.Margins().Chart().GainMarginDb()->chart()->opacity() < 1);
        // Then the margins of the new file (Ku Ke is the same product, so the
        // figures stay), current again.
        QTRY_VERIFY(view.Margins().ShownCount() > 1 && !view.Margins().Busy());
        QVERIFY(view.Margins().Note().isEmpty());
        QCOMPARE(view.Margins().Chart().GainMarginDb()->chart()->title(), QStringLiteral("Запасы устойчивости по alfa"));
        // The loop depends on the product a2 alfa^3 = 21.97 alone. With Ku = 3 in place of 2, Ke
        // falls from 10.985 to 7.323 and the margin stays the same.
        QVERIFY(std::fabs(At(view.Margins().Chart().GainMarginDb(), 13).value_or(0) - before) < 1e-3);
    }

    void marginsOfALongSweepTakeAGridOf400AndSeekNoOptimum()
    {
        // 10^4 swept values.
        ResponseWindow& view = Open("[Data]\nx1=1\nKu=2\npart=0.01\nu0=10\n[L1P]\na2=0.01\na1=0.2\n"
                                    "[alfa]\nalfa1=5\nalfa2=15\nalfastep=0.001\n[Model]\nfactor=10\ntfinite=1\n",
                                    13);
        QTRY_VERIFY(view.Margins().ShownCount() > 0 && !view.Margins().Busy());
        MarginsChart& chart = view.Margins().Chart();
        // The 10000 values of this sweep exceed the limit of 4000 named in the note, so the chart
        // takes its fixed grid instead of the swept values.
        QCOMPARE(chart.SensitivityPeak()->count(), 400);
        // alfa1 + (alfa2 - alfa1) i / 400: 5, 5.025, ..., 14.975
        QCOMPARE(chart.SensitivityPeak()->at(1).x(), static_cast<double>(5.025f));
        // The expected value goes through float as well: the double 14.975 differs from the
        // widened float by more than QCOMPARE tolerates.
        QCOMPARE(chart.SensitivityPeak()->at(399).x(), static_cast<double>(14.975f));
        QCOMPARE(chart.Optimum()->count(), 0);
        QCOMPARE(view.Margins().Note(), QStringLiteral("перебор длиннее 4000 значений: запасы на сетке из 400 значений "
                                                       "alfa, оптимум не ищется"));
    }

    void clipSwitchOverlaysTheClippedRunThatFollowsTheLinearOneUntilTheFirstClip()
    {
        // u0 = 3: the shipped design at alfa = 13 asks for more.
        std::string text = modalsynth::test::kExampleFile;
        text.replace(text.find("u0=10"), 5, "u0=3");
        ResponseWindow& view = Open(text, 13);
        QTRY_COMPARE(view.ShownCount(), 1);
        ResponseOverlays& overlays = view.Overlays().Overlays();
        // The series exists from the start but stays hidden until the switch is set.
        QVERIFY(!overlays.ClippedY()->isVisible());
        Child<QCheckBox>("clipSwitch")->setChecked(true);
        QTRY_VERIFY(overlays.ClippedY()->isVisible() && !view.Overlays().Busy());
        QVERIFY(overlays.ClippedY()->count() > 10);
        // Clipped to ±3: the controller's own u goes beyond, the y differs from the linear one.
        const QList<QPointF> u = view.Response().Series(ResponseChart::kU)->points();
        const QList<QPointF> clippedU = overlays.ClippedU()->points();
        // Nothing has been clipped before the first point, so there the two runs must agree.
        QCOMPARE(clippedU.front(), u.front());
        QVERIFY(std::any_of(clippedU.begin(), clippedU.end(), [](const QPointF& p) { return p.y() > 3; }));
        QVERIFY(view.Response().Series(ResponseChart::kY)->points() != overlays.ClippedY()->points());
        QVERIFY2(view.Overlays().Figures().startsWith(QStringLiteral("С ограничением |u| ≤ 3")),
                 qPrintable(view.Overlays().Figures()));
        QVERIFY(view.Overlays().Figures().contains(QStringLiteral("Процесс: ")));
        // Its curves stay inside the chart's axes.
        const QCategoryAxis* axis = view.Response().OutputAxis();
        // The clipped run may swing further than the linear one, so the axis has to make room for
        // both curves.
        for (const QPointF& point : overlays.ClippedY()->points())
            QVERIFY(point.y() >= axis->min() && point.y() <= axis->max());

        // Another alfa: the old overlay goes at once, the new one follows.
        Type(QStringLiteral("10"));
        // No QTRY here: once the new alfa is typed the old overlay belongs to another design, and
        // it must be gone before the new one is ready.
        QVERIFY(!overlays.ClippedY()->isVisible());
        QVERIFY(view.Overlays().Busy());
        QCOMPARE(Child<QLabel>("overlayBusy")->text(), QStringLiteral("ограничение u: расчет…"));
        QTRY_COMPARE(view.ShownAlfa(), 10.0f);
        QTRY_VERIFY(overlays.ClippedY()->isVisible() && !view.Overlays().Busy());
        // The new overlay must start where the new linear run starts, which a curve left over from
        // alfa = 13 would not do.
        QCOMPARE(overlays.ClippedU()->points().front(), view.Response().Series(ResponseChart::kU)->points().front());

        Child<QCheckBox>("clipSwitch")->setChecked(false);
        QVERIFY(!overlays.ClippedY()->isVisible());
        // Switching off also empties the series, so no old points are left behind the hidden
        // curve.
        QCOMPARE(overlays.ClippedY()->count(), 0);
        QVERIFY(view.Overlays().Figures().isEmpty());
    }

    void spreadSwitchShadesTheEnvelopeThatIsTheNominalRunAtZeroPercent()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile, 13);
        QTRY_COMPARE(view.ShownCount(), 1);
        ResponseOverlays& overlays = view.Overlays().Overlays();
        auto* percent = Child<QDoubleSpinBox>("spreadPercent");
        QCOMPARE(percent->value(), 10.0);
        // Set before the switch, so that the first spread computed is already the one of zero
        // percent.
        percent->setValue(0);
        Child<QCheckBox>("spreadSwitch")->setChecked(true);
        QTRY_VERIFY(overlays.YEnvelope()->isVisible() && !view.Overlays().Busy());
        // Every plant is the nominal one: the envelope is the nominal y and u.
        const QList<QPointF> y = view.Response().Series(ResponseChart::kY)->points();
        // Both edges are held against the nominal curve point by point, so the envelope has to use
        // the same time points as the response chart.
        QCOMPARE(overlays.YEnvelope()->upperSeries()->points(), y);
        QCOMPARE(overlays.YEnvelope()->lowerSeries()->points(), y);
        QCOMPARE(overlays.UEnvelope()->upperSeries()->points(), view.Response().Series(ResponseChart::kU)->points());

        percent->setValue(20);
        QTRY_VERIFY(overlays.YEnvelope()->isVisible() && !view.Overlays().Busy());
        const QList<QPointF> upper = overlays.YEnvelope()->upperSeries()->points();
        const QList<QPointF> lower = overlays.YEnvelope()->lowerSeries()->points();
        QVERIFY(upper != lower);
        double widest = 0;
        for (const QPointF& point : upper) {
            // Both edges are expected at exactly the same x. A point without a partner is skipped,
            // and if none had one, widest would stay 0 and the check below would fail.
            const auto low = At(overlays.YEnvelope()->lowerSeries(), point.x(), 0);
            if (low)
                widest = std::max(widest, point.y() - *low);
        }
        QVERIFY(widest > 0.01);
        const QString figures = view.Overlays().Figures();
        QVERIFY2(figures.startsWith(QStringLiteral("Разброс ±20")), qPrintable(figures));
        QVERIFY(figures.contains(QStringLiteral("Наибольшее перерегулирование")));
        QVERIFY(figures.contains(QStringLiteral("Доля устойчивых")));

        Child<QCheckBox>("spreadSwitch")->setChecked(false);
        QVERIFY(!overlays.YEnvelope()->isVisible());
        QVERIFY(view.Overlays().Figures().isEmpty());
    }

    void everyChartSavesAsPngAndSvg()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile, 13);
        QTRY_VERIFY(view.Frequency().Current() && view.Margins().ShownCount() > 0 && !view.Margins().Busy());
        const std::filesystem::path folder = dir->Path();
        // Each saved from its own tab, as its context menu does.
        const struct {
            const char* name;
            QString tab;
            std::function<void(const std::filesystem::path&, PictureFormat)> save;
        } charts[] = {
            {"response", QStringLiteral("Переходный процесс"),
             [&view](const auto& path, PictureFormat format) { view.SaveChart(path, format); }},
            {"bode", QStringLiteral("Частотные характеристики"),
             [&view](const auto& path, PictureFormat format) { view.Frequency().SaveChart(path, format); }},
            {"margins", QStringLiteral("Запасы по alfa"),
             [&view](const auto& path, PictureFormat format) { view.Margins().SaveChart(path, format); }},
        };
        // Each entry brings its own tab and way of saving, so one more chart needs only one more
        // entry in the table.
        for (const auto& [name, tab, save] : charts) {
            OpenTab(tab);
            save(folder / (std::string(name) + ".png"), PictureFormat::Png);
            save(folder / (std::string(name) + ".svg"), PictureFormat::Svg);
            // The eight fixed bytes that begin a PNG file. They show that the picture format was
            // followed and not just the file's ending.
            QVERIFY2(Contents(folder / (std::string(name) + ".png")).startsWith("\x89PNG\r\n\x1a\n"), name);
            QVERIFY2(Contents(folder / (std::string(name) + ".svg")).contains("<svg"), name);
        }
        // The frequency of the phase crossover stands in the legend. Finding it shows that the SVG
        // holds the filled chart, with its labels as text, and not an empty frame.
        QVERIFY(Contents(folder / "bode.svg").contains("98.58"));
        QVERIFY(Contents(folder / "margins.svg").contains(QStringLiteral("ориентир").toUtf8()));
    }
};

// Supplies main() with the application object the widgets need. The .moc file has to be included
// below because the class with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_MAIN(DesignPanelsTest)
#include "design_panels_test.moc"
