// SPDX-License-Identifier: GPL-3.0-or-later
// The design view "Переходный процесс" on Qt's offscreen platform: it reads
// the parameter file anew, says when what it shows is not current, and its
// slider steps through the sweep's own alfa values.
#include "ui/TForm1.h"
#include "tests/ui/design_view_under_test.h"
#include "params/file_store.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QtTest/QtTest>

#include <cstdio>

namespace {

using modalsynth::test::TempDir;

// The student's assignment of the issue.
const std::string kStudentFile =
    "[Data]\nx1=1\nf0=0.5\nKu=1.5\nKf=1\npart=0.02\nu0=8\n[L1P]\na2=0.02\na1=0.3\n"
    "[alfa]\nalfa1=2\nalfa2=20\nalfastep=0.25\n[Model]\nfactor=10\ntfinite=5\n";

// The sweep's values, accumulated here in extended precision and stored in 32 bits.
std::vector<float> Accumulate(float alfa1, float alfa2, float alfastep)
{
    std::vector<float> alfas;
    // The end is exclusive: 5, 15 and 0.5 give 20 values, 5 to 14.5. Each sum is rounded to a
    // float before the next step, so rounding builds up, and computing alfa1 + i * alfastep
    // instead could give other values and another count. The step must be large enough to change
    // the float, or the loop does not end.
    for (float alfa = alfa1; alfa < alfa2; alfa = static_cast<float>(static_cast<long double>(alfa) + alfastep))
        alfas.push_back(alfa);
    return alfas;
}

// The shortest %.Ng text of a float that reads back to it.
std::string ShortestByPrintf(float value)
{
    // Adds digits until the text reads back to the same float. For 8.25 one and two digits give 8
    // and 8.2, three give 8.25. Nine significant digits are enough for a finite float, so the loop
    // ends; a NaN would not compare equal to itself and must not be passed.
    for (int digits = 1;; ++digits) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            return text;
    }
}

}  // namespace

// Most tests open the view through the base class's Open and reach its widgets with Child and
// Type; the two that need the main form build a TForm1 themselves. Results are computed while the
// event loop runs, so a test first polls for the new state and then checks the rest at once.
class ResponseWindowTest : public QObject, private DesignViewUnderTest {
    Q_OBJECT

private:
    QString ChartTitle() const { return window->Response().Series(ResponseChart::kY)->chart()->title(); }

private slots:
    // QTest calls this after each test function and data row, failed ones included. The window
    // goes before the folder that holds its parameter file.
    void cleanup()
    {
        window.reset();
        dir.reset();
    }

    void savedParametersTakeEffectAtOnce()
    {
        dir = std::make_unique<TempDir>();
        TForm1 form(dir->Write("modalsynth.txt", modalsynth::test::kExampleFile));
        form.show();
        form.OpenResponseWindow(13);
        ResponseWindow* view = form.Response();
        QTRY_COMPARE(view->ShownCount(), 1);
        QVERIFY(view->ReportText().contains(QStringLiteral("Ke=10.98500")));  // 0.01 · 13³ / 2

        // Ku and u0 changed and saved in the editor.
        form.OpenParameterEditor();
        ParameterEditor* editor = form.Editor();
        QVERIFY(editor != nullptr);
        for (const auto& [key, value] : {std::pair("Ku", "3"), std::pair("u0", "7")}) {
            auto* edit = editor->findChild<QLineEdit*>(QStringLiteral("edit_") + key);
            // Selected first, so that the typed text replaces the old value instead of being added
            // to it.
            edit->selectAll();
            QTest::keyClicks(edit, value);
        }
        editor->Save();
        // 0.01 · 13³ / 3 = 7.32333
        QTRY_VERIFY(view->ReportText().contains(QStringLiteral("Ke=7.32333")));
        QVERIFY(!view->Busy());
        QCOMPARE(view->ShownParameters().u0, 7.0f);
        // The limit lines lie at plus and minus u0, so a saved u0 of 7 must move both.
        const QLineSeries* limit = view->Response().Series(ResponseChart::kUpperLimit);
        QCOMPARE(limit->at(0).y(), 7.0);
        QCOMPARE(view->Response().Series(ResponseChart::kLowerLimit)->at(0).y(), -7.0);
        QVERIFY2(view->findChild<QLabel*>("parametersLine")->text().contains(
                     QStringLiteral("Параметры изменены: Ku 2 → 3, u0 10 → 7")),
                 qPrintable(view->findChild<QLabel*>("parametersLine")->text()));
        QVERIFY(view->ResultsCurrent());
        editor->close();
    }

    void fileReplacedOnDiskIsReadAgain()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile, 13);
        QTRY_COMPARE(view.ShownCount(), 1);
        const std::filesystem::path file = dir->Path() / "modalsynth.txt";
        // Replaced twice by an atomic rename: the watch survives the first one.
        for (const char* u0 : {"6", "4"}) {
            // Each round starts from the example text, where u0 is 10, and replaces the five
            // characters of "u0=10". The example must keep that spelling, or find fails and
            // replace throws.
            std::string text = modalsynth::test::kExampleFile;
            text.replace(text.find("u0=10"), 5, std::string("u0=") + u0);
            modalsynth::WriteFileAtomically(file, text);
            QTRY_COMPARE(view.ShownParameters().u0, std::stof(u0));
            QTRY_VERIFY(!view.Busy());
            QCOMPARE(view.Response().Series(ResponseChart::kUpperLimit)->at(0).y(), std::stod(u0));
        }
        // The line compares with the values read just before, not with the first ones: 6 → 4, not
        // 10 → 4.
        QVERIFY(view.findChild<QLabel*>("parametersLine")->text().contains(QStringLiteral("u0 6 → 4")));
    }

    void invalidAlfaIsRefusedInRussianAndOldResultsAreMarked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("comma_where_point") << "8,25" << "«8,25» — не число; десятичный разделитель: «.»";
        QTest::newRow("empty") << "" << "Введите alfa: число больше 0";
        QTest::newRow("zero") << "0" << "alfa должна быть больше 0";
        QTest::newRow("negative") << "-3" << "alfa должна быть больше 0";
        // The largest 32-bit float is about 3.4e38, so 1e39 is a number but does not fit.
        QTest::newRow("beyond_float") << "1e39" << "alfa = 1e39 вне диапазона 32-битных чисел (до 3,4·10^38)";
        // Positive and within the float range, so this one is refused only when the coefficients
        // are computed.
        QTest::newRow("coefficients_fault") << "1e-30"
                                            << "При alfa = 1e-30 коэффициенты Ke, b2, b1 не вычисляются: деление на ноль";
    }
    void invalidAlfaIsRefusedInRussianAndOldResultsAreMarked()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        // 25 lies beyond the file's sweep from 2 to 20; the view accepts an alfa outside it.
        ResponseWindow& view = Open(kStudentFile, 25);
        QTRY_COMPARE(view.ShownCount(), 1);
        QCOMPARE(ChartTitle(), QStringLiteral("Переходный процесс, alfa = 25"));
        const QString report = view.ReportText();

        Type(typed);
        auto* problem = Child<QLabel>("alfaProblem");
        QTRY_COMPARE(problem->text(), reason);
        QTRY_VERIFY(!view.Busy());
        QVERIFY(!problem->text().contains(QStringLiteral("Floating")));
        QVERIFY(Child<QLineEdit>("alfaEdit")->styleSheet().contains(QStringLiteral("border")));
        // The refused text stays in the field for the user to correct, while the chart and the
        // report below keep the results for 25, marked as old.
        QCOMPARE(Child<QLineEdit>("alfaEdit")->text(), typed);
        QVERIFY(!view.ResultsCurrent());
        QVERIFY(ChartTitle().contains(QStringLiteral("результаты для alfa = 25")));
        QVERIFY(view.Response().Series(ResponseChart::kY)->chart()->opacity() < 1);
        QCOMPARE(view.ShownAlfa(), 25.0f);
        QCOMPARE(view.ReportText(), report);

        // A valid alfa is computed and shown as current.
        Type(QStringLiteral("8.25"));
        QTRY_COMPARE(view.ShownAlfa(), 8.25f);
        QTRY_VERIFY(view.ResultsCurrent());
        QVERIFY(problem->text().isEmpty());
        QVERIFY(Child<QLineEdit>("alfaEdit")->styleSheet().isEmpty());
        QCOMPARE(ChartTitle(), QStringLiteral("Переходный процесс, alfa = 8.25"));
        QCOMPARE(view.Response().Series(ResponseChart::kY)->chart()->opacity(), 1.0);
    }

    void reportHasTheLogPrecisionAndSaysWhyValuesAreMissing()
    {
        ResponseWindow& view = Open(kStudentFile, 25);  // the run diverges
        QTRY_COMPARE(view.ShownCount(), 1);
        const QString report = view.ReportText();
        const QStringList lines = report.split('\n');
        // Ke with 5 decimals, b2 and b1 with 10, as in the optimum's log line.
        QVERIFY2(QRegularExpression(QStringLiteral("^Для степени устойчивости alfa=25\\.00000 Ke=\\d+\\.\\d{5} "
                                                   "b2=-?\\d+\\.\\d{10} b1=-?\\d+\\.\\d{10}$"))
                     .match(lines[0])
                     .hasMatch(),
                 qPrintable(lines[0]));
        // Both missing values must name the step at which the run was aborted, so the pattern
        // demands a step number twice.
        const QRegularExpressionMatch aborted =
            QRegularExpression(QStringLiteral("IAE = E = нет \\(расчет прерван на шаге (\\d+)\\), e = x1·E = нет "
                                              "\\(расчет прерван на шаге (\\d+)\\)"))
                .match(report);
        QVERIFY2(aborted.hasMatch(), qPrintable(report));
        QVERIFY(!report.contains(QStringLiteral("нет с")));
        // A value that rounds to zero must be shown without a minus sign.
        QVERIFY(!report.contains(QStringLiteral("-0.00000")));
    }

    void sliderStepsThroughTheSweptValues()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile, 5);
        QTRY_COMPARE(view.ShownCount(), 1);
        auto* slider = Child<QSlider>("alfaSlider");
        auto* field = Child<QLineEdit>("alfaEdit");
        // The slider holds an index into the swept values, not an alfa: 20 values give indexes 0
        // to 19.
        QCOMPARE(slider->maximum(), 19);  // 5, 5.5, ..., 14.5
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        QTRY_COMPARE(view.ShownAlfa(), 5.5f);
        QCOMPARE(field->text(), QStringLiteral("5.5"));
        // A page is 10 indexes: from 1 to 11, so alfa = 5 + 11 · 0.5 = 10.5.
        QTest::keyClick(slider, Qt::Key_PageUp);
        QTRY_COMPARE(view.ShownAlfa(), 10.5f);
        QCOMPARE(slider->value(), 11);
        QCOMPARE(field->text(), QStringLiteral("10.5"));
        QTest::keyClick(slider, Qt::Key_Left);
        QTRY_COMPARE(view.ShownAlfa(), 10.0f);
        QCOMPARE(field->text(), QStringLiteral("10"));

        // A typed alfa is computed exactly; the slider goes to the nearest swept one.
        Type(QStringLiteral("8.3"));
        QTRY_COMPARE(view.ShownAlfa(), 8.3f);
        // (8.3 - 5) / 0.5 = 6.6, so index 7. Moving the slider there must not replace the typed
        // alfa by 8.5, which the field and the report show next.
        QCOMPARE(slider->value(), 7);  // 8.5 is nearer than 8
        QCOMPARE(field->text(), QStringLiteral("8.3"));
        QVERIFY(view.ReportText().startsWith(QStringLiteral("Для степени устойчивости alfa=8.30000")));
    }

    void sliderShowsTheShortestTextOfTheAccumulatedAlfa()
    {
        ResponseWindow& view = Open("[Data]\nx1=1\nKu=2\npart=0.01\nu0=10\n[L1P]\na2=0.01\na1=0.2\n"
                                    "[alfa]\nalfa1=5\nalfa2=15\nalfastep=0.001\n[Model]\nfactor=10\ntfinite=1\n",
                                    5);
        QTRY_COMPARE(view.ShownCount(), 1);
        // Between 4 and 8 floats lie 2^-21 apart, so a step of 0.001 becomes 2097 of these
        // spacings, about 0.00099993. The values drift away from round decimals, which makes their
        // shortest texts worth checking.
        const std::vector<float> swept = Accumulate(5, 15, 0.001f);
        auto* slider = Child<QSlider>("alfaSlider");
        QCOMPARE(static_cast<std::size_t>(slider->maximum()) + 1, swept.size());
        // Two indexes inside the sweep and the last one, which is also the slider's maximum.
        for (int index : {7008, 1234, static_cast<int>(swept.size()) - 1}) {
            slider->setValue(index);
            const float alfa = swept[static_cast<std::size_t>(index)];
            QTRY_COMPARE(view.ShownAlfa(), alfa);
            QCOMPARE(Child<QLineEdit>("alfaEdit")->text().toStdString(), ShortestByPrintf(alfa));
        }
    }

    void sliderIndexesAMillionValues()
    {
        ResponseWindow& view = Open("[Data]\nx1=1\nKu=2\npart=0.01\nu0=10\n[L1P]\na2=0.01\na1=0.2\n"
                                    "[alfa]\nalfa1=1\nalfa2=2\nalfastep=1e-6\n[Model]\nfactor=10\ntfinite=1\n",
                                    1);
        QTRY_COMPARE(view.ShownCount(), 1);
        const std::vector<float> swept = Accumulate(1, 2, 1e-6f);
        auto* slider = Child<QSlider>("alfaSlider");
        // Between 1 and 2 floats lie 2^-23 apart, so 1e-6 is rounded to 8 spacings, 2^-20. The
        // sweep therefore holds 1,048,576 values rather than a million.
        QVERIFY(swept.size() > 900'000);
        QCOMPARE(static_cast<std::size_t>(slider->maximum()) + 1, swept.size());
        slider->setValue(500'000);
        QTRY_COMPARE(view.ShownAlfa(), swept[500'000]);
        slider->setFocus();
        // One page down is 10 indexes here too, however long the sweep: 500,000 - 10 = 499,990.
        QTest::keyClick(slider, Qt::Key_PageDown);
        QTRY_COMPARE(view.ShownAlfa(), swept[499'990]);
    }

    void studentFileShowsTheU0LimitAndTheEulerDivergence()
    {
        ResponseWindow& view = Open(kStudentFile, 8.25f);
        auto* u0Line = Child<QLabel>("u0LimitLine");
        // The checks arrive later than the window opens; the two lines are read only once there is
        // a result.
        QTRY_VERIFY(view.Checks() != nullptr);
        // The limit 8.434 falls between the swept values 8.25 and 8.5, so the largest admissible
        // swept alfa is the one below it.
        QCOMPARE(u0Line->text(), QStringLiteral("umax = u0 при alfa = 8.434; наибольшая допустимая из перебора: 8.25"));
        QVERIFY2(Child<QLabel>("eulerLine")->text().startsWith(
                     QStringLiteral("Моделирование (не контур) расходится с alfa = 18.5")),
                 qPrintable(Child<QLabel>("eulerLine")->text()));
        QTest::mouseClick(Child<QPushButton>("openU0Limit"), Qt::LeftButton);
        // The button opens the limit itself, not the nearest swept value.
        QTRY_COMPARE(view.ShownAlfa(), 8.434f);
        QCOMPARE(Child<QLineEdit>("alfaEdit")->text(), QStringLiteral("8.434"));
        QTRY_VERIFY(view.ResultsCurrent());
    }

    void sweepChartMarksTheU0LimitAndTheDivergentRange()
    {
        dir = std::make_unique<TempDir>();
        TForm1 form(dir->Write("modalsynth.txt", kStudentFile));
        form.show();
        QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        // The line is drawn from two points, so a count of 2 tells that the limit has been found
        // and marked.
        QTRY_COMPARE(form.Chart().U0LimitLine()->count(), 2);
        // The tolerance lets 8.434 pass, which is 0.004 away from 8.43.
        QVERIFY(std::fabs(form.Chart().U0LimitLine()->at(0).x() - 8.43) < 0.005);
        QTRY_COMPARE(form.Chart().EulerDivergenceShade()->upperSeries()->count(), 2);
        // The shade begins at 18.5, the same alfa that the design view names for this file.
        QCOMPARE(form.Chart().EulerDivergenceShade()->upperSeries()->at(0).x(), 18.5);
        QCOMPARE(form.Chart().U0LimitLine()->pen().style(), Qt::DashLine);
    }
};

// Widgets and charts need a QApplication, which this main creates.
QTEST_MAIN(ResponseWindowTest)
#include "response_window_test.moc"
