// SPDX-License-Identifier: GPL-3.0-or-later
// The alfa input of the design view on Qt's offscreen platform: the slider
// runs over the swept alfa values and stands at the nearest one, a typed
// alfa is taken as it is or refused with a reason, and only a choice the
// user makes (or one handed to Choose) asks for a design.
#include "ui/alfa_input.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

#include <optional>
#include <vector>

namespace {

// A sweep of 2, 2.25, 2.5, 2.75 (the end, 3, is not swept): steps exact in binary.
modalsynth::ModelParameters Sweep(float alfa1, float alfa2, float alfastep)
{
    modalsynth::ModelParameters model{};
    model.alfa1 = alfa1;
    model.alfa2 = alfa2;
    model.alfastep = alfastep;
    return model;
}

float ChosenAlfa(const QSignalSpy& spy, int index) { return spy.at(index).at(0).toFloat(); }

// The input over the sweep of 2, 2.25, 2.5 and 2.75, and what it says.
struct SweptInput {
    SweptInput() { input.TakeSweep(Sweep(2, 3, 0.25f)); }
    // Types `text` into the field and presses Enter.
    void Type(const QString& text)
    {
        input.Field()->setText(text);
        QTest::keyClick(input.Field(), Qt::Key_Return);
    }

    QWidget window;
    AlfaInput input{&window};
    QSignalSpy chosen{&input, &AlfaInput::Chosen};
    QSignalSpy refused{&input, &AlfaInput::Refused};
};

}  // namespace

class AlfaInputTest : public QObject {
    Q_OBJECT

private slots:
    void nearestSweptIndex_data()
    {
        QTest::addColumn<std::vector<float>>("swept");
        QTest::addColumn<float>("alfa");
        QTest::addColumn<int>("index");  // -1: none
        const std::vector<float> three{1, 2, 4};
        QTest::newRow("nothing_swept") << std::vector<float>{} << 3.0f << -1;
        QTest::newRow("below_the_first") << three << 0.5f << 0;
        QTest::newRow("on_the_first") << three << 1.0f << 0;
        QTest::newRow("nearer_the_first") << three << 1.4f << 0;
        QTest::newRow("halfway_takes_the_lower") << three << 1.5f << 0;
        QTest::newRow("nearer_the_second") << three << 1.6f << 1;
        QTest::newRow("halfway_in_a_wider_gap") << three << 3.0f << 1;
        QTest::newRow("nearer_the_last") << three << 3.5f << 2;
        QTest::newRow("on_the_last") << three << 4.0f << 2;
        QTest::newRow("beyond_the_last") << three << 100.0f << 2;
        QTest::newRow("one_swept") << std::vector<float>{5} << 0.1f << 0;
    }
    void nearestSweptIndex()
    {
        QFETCH(std::vector<float>, swept);
        QFETCH(float, alfa);
        QFETCH(int, index);
        const std::optional<std::size_t> nearest = NearestSweptIndex(swept, alfa);
        if (index < 0)
            QVERIFY(!nearest);
        else
            QCOMPARE(nearest, std::optional<std::size_t>(static_cast<std::size_t>(index)));
    }

    void sliderStepsOverTheSweptValues()
    {
        SweptInput swept;
        AlfaInput& input = swept.input;
        const QSignalSpy& chosen = swept.chosen;
        QCOMPARE(input.Range()->text(), QStringLiteral("[2; 3), шаг 0.25: 4 знач."));
        QVERIFY(input.Slider()->isEnabled());
        QCOMPARE(input.Slider()->minimum(), 0);
        QCOMPARE(input.Slider()->maximum(), 3);
        QCOMPARE(chosen.count(), 0);

        input.Slider()->setValue(2);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(ChosenAlfa(chosen, 0), 2.5f);
        QCOMPARE(input.Field()->text(), QStringLiteral("2.5"));
        QVERIFY(input.Taken());

        // Moving the slider to stand at an alfa asks for nothing.
        input.MoveSliderTo(2.9f);
        QCOMPARE(input.Slider()->value(), 3);
        input.MoveSliderTo(2.375f);  // halfway between 2.25 and 2.5
        QCOMPARE(input.Slider()->value(), 1);
        QCOMPARE(chosen.count(), 1);
    }

    void emptySweepDisablesTheSlider()
    {
        QWidget window;
        AlfaInput input(&window);
        input.TakeSweep(Sweep(3, 3, 0.5f));
        QVERIFY(!input.Slider()->isEnabled());
        QCOMPARE(input.Range()->text(), QStringLiteral("[3; 3), шаг 0.5: 0 знач."));
        QSignalSpy chosen(&input, &AlfaInput::Chosen);
        input.MoveSliderTo(3);
        input.Choose(3);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(ChosenAlfa(chosen, 0), 3.0f);
    }

    void typedAlfaIsTakenAsTyped()
    {
        SweptInput swept;
        const AlfaInput& input = swept.input;
        const QSignalSpy &chosen = swept.chosen, &refused = swept.refused;
        swept.Type(QStringLiteral("2.6"));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(ChosenAlfa(chosen, 0), 2.6f);  // not the swept 2.5 the slider shows
        QCOMPARE(input.Slider()->value(), 2);
        QCOMPARE(refused.count(), 0);
        QVERIFY(input.Taken());
    }

    void refusedAlfaIsMarkedUntilOneIsTaken()
    {
        SweptInput swept;
        AlfaInput& input = swept.input;
        const QSignalSpy &chosen = swept.chosen, &refused = swept.refused;
        swept.Type(QStringLiteral("abc"));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(chosen.count(), 0);
        QVERIFY(!input.Taken());
        QCOMPARE(input.Problem()->text(), QStringLiteral("«abc» — не число; десятичный разделитель: «.»"));
        QVERIFY(input.Field()->styleSheet().contains(QStringLiteral("border")));

        input.Choose(2.25f);
        QVERIFY(input.Taken());
        QVERIFY(input.Problem()->text().isEmpty());
        QVERIFY(input.Field()->styleSheet().isEmpty());
        QCOMPARE(input.Field()->text(), QStringLiteral("2.25"));
        QCOMPARE(input.Slider()->value(), 1);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(ChosenAlfa(chosen, 0), 2.25f);
        QCOMPARE(refused.count(), 1);
    }
};

QTEST_MAIN(AlfaInputTest)
#include "alfa_input_test.moc"
