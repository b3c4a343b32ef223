// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's sweep chart says where the limit u0 is: the optimum that
// breaks it, the admissible alfa, a legend, and a u axis that keeps u0 in view.
#include "ui/TForm1.h"
#include "tests/model/reference_run.h"
#include "tests/support/test_support.h"

#include <QPushButton>
#include <QToolTip>
#include <QtCharts/QChartView>
#include <QtTest/QtTest>

namespace {

using modalsynth::test::TempDir;

// A student's lab variant: the sweep's rule picks alfa = 12 with umax = 21.6 > u0 = 20.
const std::string kLabVariant =
    "[Data]\nx1=1\nf0=5e-1\nKu=4\nKf=1\npart=1e-2\nu0=20\n[L1P]\na2=5e-2\na1=6e-1\n"
    "[alfa]\nalfa1=1\nalfa2=30\nalfastep=5e-1\n[Model]\nfactor=10\ntfinite=8\n";

// The same with u0 = 200: every umax near it but the last one, 3247.6 at 28.5,
// after which the sweep ends on its umax bound.
const std::string kFarPointFile =
    "[Data]\nx1=1\nf0=5e-1\nKu=4\nKf=1\npart=1e-2\nu0=200\n[L1P]\na2=5e-2\na1=6e-1\n"
    "[alfa]\nalfa1=1\nalfa2=30\nalfastep=5e-1\n[Model]\nfactor=10\ntfinite=8\n";

constexpr int kSweepTimeoutMs = 300000;

}  // namespace

class SweepLimitMarksTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<TForm1> form;

    void SweepOn(const std::string& parameters)
    {
        dir = std::make_unique<TempDir>();
        form = std::make_unique<TForm1>(dir->Write("modalsynth.txt", parameters));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTest::mouseClick(form->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([this] { return !form->SweepRunning(); }, kSweepTimeoutMs));
    }

private slots:
    void cleanup()
    {
        form.reset();
        dir.reset();
    }

    void labVariantMarksTheOptimumBeyondU0AndTheAdmissibleAlfa()
    {
        SweepOn(kLabVariant);
        ModalChart& chart = form->Chart();
        // The optimum at 12 in the colour of a broken limit, saying so.
        QCOMPARE(chart.OptimumMarker()->count(), 1);
        QCOMPARE(chart.OptimumMarker()->at(0).x(), 12.0);
        QCOMPARE(chart.OptimumMarker()->color(), QColor(220, 0, 0));
        const QString tip = chart.HoverText(chart.OptimumMarker());
        QCOMPARE(tip, QStringLiteral("alfaопт=12.000 нарушает ограничение: umax=21.600 > u0=20.000"));
        emit chart.OptimumMarker()->hovered(chart.OptimumMarker()->at(0), true);
        QTRY_COMPARE(QToolTip::text(), tip);

        // The admissible alfa 11.5 on the e curve, its e from the reference run.
        const reference::Plant plant{1, 4, 0.01f, 0.05f, 0.6f, 10, 8};
        QCOMPARE(reference::Simulate(plant, 11.5f).umax <= 20.0f, true);
        QCOMPARE(reference::Simulate(plant, 12).umax > 20.0f, true);
        const QPointF admissible(11.5, reference::Simulate(plant, 11.5f).e);
        QCOMPARE(chart.AdmissibleMarker()->points(), QList<QPointF>{admissible});
        QVERIFY(chart.Series(0)->points().contains(admissible));

        // The legend names what is drawn; the u0 limit once the checks are in.
        QTRY_COMPARE(chart.U0LimitLine()->count(), 2);
        QTRY_COMPARE(chart.Legend().Names(),
                     (QStringList{"e(alfa)", "umax(alfa)", "u0", "alfaопт: umax > u0", "наибольшая допустимая",
                                  "umax = u0", "моделирование расходится", "umax за шкалой"}));
        QVERIFY(chart.Legend().isVisible());
        // umax runs up to 3247.6 at 28.5: the axis ends near u0, the switch offers the rest.
        QVERIFY(chart.AxisRight()->max() < 3 * 20);
        QVERIFY(chart.URangeSwitch()->isVisible());
    }

    void withinTheLimitTheOptimumStaysOrange()
    {
        // The minimum of e at 31 with umax = 149, below u0 = 200; umax exceeds u0 from 35 on.
        SweepOn("[Data]\nx1=1\nKu=2\npart=0.01\nu0=200\n[L1P]\na2=0.01\na1=0.2\n"
                "[alfa]\nalfa1=5\nalfa2=40\nalfastep=1\n[Model]\nfactor=40\ntfinite=5\n");
        ModalChart& chart = form->Chart();
        QCOMPARE(chart.OptimumMarker()->count(), 1);
        QCOMPARE(chart.OptimumMarker()->at(0).x(), 31.0);
        QCOMPARE(chart.OptimumMarker()->color(), QColor(255, 140, 0));
        QVERIFY(chart.HoverText(chart.OptimumMarker()).isEmpty());
        QCOMPARE(chart.AdmissibleMarker()->count(), 0);
        QVERIFY(chart.Legend().Names().contains(QStringLiteral("alfaопт")));
        QVERIFY(!chart.Legend().Names().contains(QStringLiteral("наибольшая допустимая")));
    }

    void farPointKeepsTheUAxisNearU0AndTheSwitchShowsAll()
    {
        SweepOn(kFarPointFile);
        ModalChart& chart = form->Chart();
        const QList<QPointF> umax = chart.Series(1)->points();
        const double u0 = chart.Series(2)->at(0).y();
        // One point far above u0, the rest near it.
        const auto far = std::count_if(umax.begin(), umax.end(), [&](QPointF p) { return p.y() > 2 * u0; });
        QCOMPARE(far, 1);
        const double largest = std::max_element(umax.begin(), umax.end(), [](QPointF a, QPointF b) {
                                   return a.y() < b.y();
                               })->y();
        QVERIFY(chart.AxisRight()->max() < 3 * u0);
        QVERIFY(chart.AxisRight()->max() >= 2 * u0);
        QCOMPARE(chart.BeyondScaleMarks()->count(), 1);
        QCOMPARE(chart.BeyondScaleMarks()->at(0).x(), umax.last().x());
        QVERIFY(chart.BeyondScaleMarks()->at(0).y() <= chart.AxisRight()->max());
        QVERIFY(chart.Legend().Names().contains(QStringLiteral("umax за шкалой")));
        QVERIFY(chart.HoverText(chart.BeyondScaleMarks()).contains(QString::number(largest)));

        // A click on the switch shows the full range, another one goes back.
        auto* view = form->findChild<QChartView*>("Chart1");
        auto click = [&] {
            ClickableText* label = chart.URangeSwitch();
            QVERIFY(label->isVisible());
            const QPoint at = view->mapFromScene(label->mapToScene(label->boundingRect().center()));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        };
        click();
        QTRY_VERIFY(chart.FullURange());
        QVERIFY(chart.AxisRight()->max() >= largest);
        QCOMPARE(chart.BeyondScaleMarks()->count(), 0);
        click();
        QTRY_VERIFY(!chart.FullURange());
        QVERIFY(chart.AxisRight()->max() < 3 * u0);
    }
};

QTEST_MAIN(SweepLimitMarksTest)
#include "sweep_limit_marks_test.moc"
