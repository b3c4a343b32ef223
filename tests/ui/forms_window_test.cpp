// SPDX-License-Identifier: GPL-3.0-or-later
// The pole patterns in the design view on Qt's offscreen platform: switching
// the pattern redraws the design with the pattern's poles, "Сравнить формы"
// shows every pattern side by side, and "Запомнить" keeps designs that are
// drawn with the current one, saved and loaded as a file; the comparison
// chart has nice ticks and zooms.
#include "tests/ui/design_view_under_test.h"
#include "params/file_store.h"
#include "ui/response_window.h"
#include "tests/support/test_support.h"
#include "charts/zoomable_chart_view.h"
#include "tests/charts/nice_labels.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QtTest/QtTest>

class FormsWindowTest : public QObject, private DesignViewUnderTest {
    Q_OBJECT

private:
    // The design poles the pole map shows, from its series named "по замыслу".
    QList<QPointF> DesignPolesShown() const
    {
        for (QAbstractSeries* series : window->findChild<QChartView*>("poleMap")->chart()->series())
            if (series->name() == QStringLiteral("по замыслу"))
                return static_cast<QXYSeries*>(series)->points();
        return {};
    }

private slots:
    void cleanup()
    {
        window.reset();
        dir.reset();
    }

    void switchingThePatternRedrawsWithItsPoles()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile, 8);
        QTRY_COMPARE(view.ShownCount(), 1);
        QTRY_VERIFY(!view.Busy());
        QVERIFY(view.ReportText().contains(QStringLiteral("Полюса по замыслу: -8.0000 (трехкратный)")));
        QCOMPARE(DesignPolesShown().size(), 3);
        for (const QPointF& pole : DesignPolesShown())
            QCOMPARE(pole, QPointF(-8, 0));

        auto* choice = Child<QComboBox>("formChoice");
        choice->setCurrentIndex(choice->findText(QStringLiteral("Баттерворта")));
        QTRY_COMPARE(view.ShownParameters().form, modalsynth::PoleForm::Butterworth);
        QTRY_VERIFY(!view.Busy());
        // Butterworth at alfa = 8: w = 16, poles -16 and -8 ± j·8·√3.
        QList<QPointF> poles = DesignPolesShown();
        QCOMPARE(poles.size(), 3);
        std::sort(poles.begin(), poles.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
        QVERIFY(std::fabs(poles[0].x() + 8) < 1e-9 && std::fabs(poles[0].y() + 8 * std::sqrt(3.0)) < 1e-9);
        QVERIFY(std::fabs(poles[1].x() + 16) < 1e-9 && std::fabs(poles[1].y()) < 1e-9);
        QVERIFY(std::fabs(poles[2].x() + 8) < 1e-9 && std::fabs(poles[2].y() - 8 * std::sqrt(3.0)) < 1e-9);
        QVERIFY(!view.ReportText().contains(QStringLiteral("трехкратный")));
        QVERIFY(view.ResultsCurrent());
        QVERIFY(view.findChild<QLabel*>("parametersLine")->text().contains(QStringLiteral("form binomial → butterworth")));

        // Back to the file's pattern.
        choice->setCurrentIndex(0);
        QTRY_COMPARE(view.ShownParameters().form, modalsynth::PoleForm::Binomial);
        QTRY_VERIFY(view.ReportText().contains(QStringLiteral("(трехкратный)")));
    }

    void theFilesPatternIsUsed()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile + "[Design]\nform=itae\n", 8);
        QTRY_COMPARE(view.ShownCount(), 1);
        QTRY_VERIFY(!view.Busy());
        QCOMPARE(view.ShownParameters().form, modalsynth::PoleForm::Itae);
        double slowest = -1e300;
        for (const QPointF& pole : DesignPolesShown())
            slowest = std::max(slowest, pole.x());
        QVERIFY(std::fabs(slowest + 8) < 1e-9);
    }

    void compareFormsShowsEveryPatternWithTheBestMarked()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile, 13);
        QTRY_COMPARE(view.ShownCount(), 1);
        QTest::mouseClick(Child<QPushButton>("compareForms"), Qt::LeftButton);
        FormsWindow* forms = view.Forms();
        QVERIFY(forms != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(forms->ShownCount(), 1, 30000);
        QVERIFY(!forms->Busy());
        QCOMPARE(forms->Table()->rowCount(), 4);
        QCOMPARE(forms->Table()->item(0, 0)->text(), QStringLiteral("биномиальное"));
        QCOMPARE(forms->Table()->item(1, 0)->text(), QStringLiteral("Баттерворта"));
        // The binomial pattern's optimum is the sweep's of the shipped file: 13.
        QCOMPARE(forms->Rows()[0].optimumAlfa.value(), 13.0f);
        // The least overshoot is the binomial pattern's, marked bold.
        const int overshoot = 4 + 4;  // after form, c2, c1, σ: alfa opt, alfa(u0), e, umax, overshoot
        QVERIFY(forms->Table()->item(0, overshoot)->font().bold());
        QVERIFY(!forms->Table()->item(1, overshoot)->font().bold());
        // The responses at the u0-limit alfa: y and u of each pattern, and ±u0.
        int withLimit = 0;
        for (const auto& row : forms->Rows())
            withLimit += row.u0LimitAlfa ? 1 : 0;
        QVERIFY(withLimit > 0);
        QCOMPARE(forms->Chart()->series().size(), 2 * withLimit + 2);
        // Nice ticks on its three axes, and it zooms.
        QCOMPARE(forms->Chart()->axes().size(), 3);
        for (QAbstractAxis* axis : forms->Chart()->axes()) {
            auto* category = qobject_cast<QCategoryAxis*>(axis);
            QVERIFY(category != nullptr);
            CheckNiceLabels(category);
            // The range runs from a tick to a tick.
            QCOMPARE(category->min(), category->endValue(category->categoriesLabels().first()));
            QCOMPARE(category->max(), category->endValue(category->categoriesLabels().last()));
        }
        QVERIFY(forms->findChild<ZoomableChartView*>("formsChart") != nullptr);

        // A change of the file computes anew; the binomial optimum follows the new range.
        std::string text = modalsynth::test::kExampleFile;
        text.replace(text.find("alfa2=15"), 8, "alfa2=10");
        modalsynth::WriteFileAtomically(dir->Path() / "modalsynth.txt", text);
        QTRY_COMPARE_WITH_TIMEOUT(forms->ShownCount(), 2, 30000);
        QTRY_VERIFY(!forms->Busy());
        QVERIFY(forms->Rows()[0].optimumAlfa.value() < 10.0f);
    }

    void rememberKeepsDesignsDrawnWithTheCurrentOne()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile, 8);
        QTRY_COMPARE(view.ShownCount(), 1);
        QTRY_VERIFY(!view.Busy());
        QTest::mouseClick(Child<QPushButton>("remember"), Qt::LeftButton);
        StoredDesignsPanel* stored = view.Stored();
        QCOMPARE(stored->Designs().All().size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(stored->Designs().All()[0].name), QStringLiteral("биномиальное, alfa = 8"));
        QCOMPARE(stored->Table()->rowCount(), 1);
        // Drawn on the response chart (y and u) and the pole map (design and true poles).
        QCOMPARE(view.Response().OverlaySeries().size(), std::size_t{2});
        QCOMPARE(view.PoleMap().OverlaySeries().size(), std::size_t{2});

        auto* choice = Child<QComboBox>("formChoice");
        choice->setCurrentIndex(choice->findText(QStringLiteral("ITAE")));
        QTRY_COMPARE(view.ShownParameters().form, modalsynth::PoleForm::Itae);
        QTRY_VERIFY(!view.Busy());
        QTest::mouseClick(Child<QPushButton>("remember"), Qt::LeftButton);
        QCOMPARE(stored->Designs().All().size(), std::size_t{2});
        QCOMPARE(QString::fromStdString(stored->Designs().All()[1].name), QStringLiteral("ITAE, alfa = 8"));
        QCOMPARE(view.Response().OverlaySeries().size(), std::size_t{4});

        // Hidden, renamed, saved, removed, loaded back.
        stored->SetVisible(0, false);
        QCOMPARE(view.Response().OverlaySeries().size(), std::size_t{2});
        stored->Table()->item(1, 1)->setText(QStringLiteral("мой ITAE"));
        QCOMPARE(QString::fromStdString(stored->Designs().All()[1].name), QStringLiteral("мой ITAE"));
        QCOMPARE(view.Response().OverlaySeries()[0]->name(), QStringLiteral("мой ITAE"));
        const std::filesystem::path file = dir->Path() / "designs.json";
        QVERIFY(!stored->SaveTo(file));
        const auto saved = stored->Designs().All();
        stored->Remove(0);
        QCOMPARE(stored->Designs().All().size(), std::size_t{1});
        QVERIFY(!stored->LoadFrom(file));
        QVERIFY(stored->Designs().All() == saved);
        // A file that does not fit loads nothing and says why.
        const std::filesystem::path bad = dir->Write("bad.json", "{\"stored_designs\": 5}");
        QVERIFY(stored->LoadFrom(bad).has_value());
        QVERIFY(stored->Designs().All() == saved);
        QVERIFY(stored->StatusText().contains(QStringLiteral("не загружен")));

        // Reopened as the current design: the pattern and alfa come back.
        choice->setCurrentIndex(0);
        QTRY_COMPARE(view.ShownParameters().form, modalsynth::PoleForm::Binomial);
        QTRY_VERIFY(!view.Busy());
        stored->Table()->setCurrentCell(1, 1);
        QTest::mouseClick(stored->findChild<QPushButton*>("reopenStored"), Qt::LeftButton);
        QTRY_COMPARE(view.ShownParameters().form, modalsynth::PoleForm::Itae);
        QTRY_VERIFY(!view.Busy());
        QCOMPARE(view.ShownAlfa(), 8.0f);
    }

    void atMostEightAreKept()
    {
        ResponseWindow& view = Open(modalsynth::test::kExampleFile, 8);
        QTRY_COMPARE(view.ShownCount(), 1);
        QTRY_VERIFY(!view.Busy());
        for (int i = 0; i < 9; ++i)
            view.Remember();
        QCOMPARE(view.Stored()->Designs().All().size(), std::size_t{8});
        QVERIFY(view.Stored()->StatusText().contains(QStringLiteral("Запомнено уже 8")));
    }
};

QTEST_MAIN(FormsWindowTest)
#include "forms_window_test.moc"
