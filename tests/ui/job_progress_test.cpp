// SPDX-License-Identifier: GPL-3.0-or-later
// The design view's long jobs on Qt's offscreen platform: the sweep checks,
// the margins along alfa and the comparison of the patterns show a progress
// bar with a stop button once they run a while, and stop when it is pressed.
#include "tests/ui/design_view_under_test.h"
#include "ui/forms_window.h"
#include "ui/job_progress.h"

#include <QPushButton>
#include <QtTest/QtTest>

namespace {

// A long sweep (alfa from 5 to 15 by 0.003) of long runs: every job of the
// view takes long enough to be stopped.
std::string LongSweep()
{
    std::string text = modalsynth::test::kExampleFile;
    text.replace(text.find("alfastep=0.5"), 12, "alfastep=0.003");
    text.replace(text.find("tfinite=5"), 9, "tfinite=200");
    return text;
}

}  // namespace

class JobProgressTest : public QObject, private DesignViewUnderTest {
    Q_OBJECT

private slots:
    void cleanup()
    {
        window.reset();
        dir.reset();
    }

    void theMarginsCountTheirStepsAndStop()
    {
        ResponseWindow& view = Open(LongSweep(), 8);
        JobProgress* progress = view.Margins().Progress();
        QTRY_VERIFY_WITH_TIMEOUT(!progress->isHidden(), 30000);
        // The margins of about 3334 alfa values, then as many steps of the sweep.
        QTRY_VERIFY(progress->Bar()->value() > 0);
        const int steps = progress->Bar()->maximum();
        QVERIFY2(steps % 2 == 0 && steps >= 2 * 3330 && steps <= 2 * 3340, qPrintable(QString::number(steps)));
        QVERIFY(view.Margins().Busy());
        QTest::mouseClick(progress->StopButton(), Qt::LeftButton);
        QVERIFY(!view.Margins().Busy());
        QVERIFY(progress->isHidden());
        QCOMPARE(view.Margins().Note(), QStringLiteral("расчет запасов остановлен"));
    }

    void theSweepChecksStop()
    {
        ResponseWindow& view = Open(LongSweep(), 8);
        JobProgress* progress = view.ChecksProgress();
        QTRY_VERIFY_WITH_TIMEOUT(!progress->isHidden(), 30000);
        QCOMPARE(progress->Bar()->maximum(), 0);  // no count: the bar runs to and fro
        QTest::mouseClick(progress->StopButton(), Qt::LeftButton);
        QVERIFY(progress->isHidden());
        QCOMPARE(Child<QLabel>("u0LimitLine")->text(), QStringLiteral("umax = u0: расчет остановлен"));
        QVERIFY(view.Checks() == nullptr);
    }

    void theComparisonOfThePatternsStops()
    {
        ResponseWindow& view = Open(LongSweep(), 8);
        QTest::mouseClick(Child<QPushButton>("compareForms"), Qt::LeftButton);
        QTRY_VERIFY(view.Forms() != nullptr);
        JobProgress* progress = view.Forms()->Progress();
        QTRY_VERIFY_WITH_TIMEOUT(!progress->isHidden(), 30000);
        QTest::mouseClick(progress->StopButton(), Qt::LeftButton);
        QVERIFY(!view.Forms()->Busy());
        QVERIFY(progress->isHidden());
        QCOMPARE(view.Forms()->findChild<QLabel*>("status")->text(), QStringLiteral("Сравнение остановлено"));
    }
};

QTEST_MAIN(JobProgressTest)
#include "job_progress_test.moc"
