// SPDX-License-Identifier: GPL-3.0-or-later
// The line "Параметры изменены: …" of the design view: the parameters whose
// values as shown differ, each "key before → after", in the parameter
// file's order whatever order they were changed in.
#include "ui/parameter_differences.h"

#include <QtTest/QtTest>

#include <functional>

namespace {

using Change = std::function<void(modalsynth::ModelParameters&)>;

// The "before" side of every row. Fields not set here keep their initial values; the row
// first_and_last_real counts on c1 being 0. Changing a number here changes the expected texts.
modalsynth::ModelParameters Base()
{
    modalsynth::ModelParameters model{};
    model.x1 = 1;
    model.Ku = 2;
    model.u0 = 10;
    model.part = 0.01f;
    model.factor = 5;
    model.form = modalsynth::PoleForm::Binomial;
    return model;
}

}  // namespace

// Lets a test table column hold a Change. The macro must stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Change)

class ParameterDifferencesTest : public QObject {
    Q_OBJECT

private slots:
    void differences_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << Change([](auto&) {}) << QString();
        // Changed as u0, then Ku, but expected as Ku, then u0: the order of assignment must not
        // show.
        QTest::newRow("two_in_the_file_order") << Change([](auto& m) {
            m.u0 = 7;
            m.Ku = 3;
        }) << QStringLiteral("Ku 2 → 3, u0 10 → 7");
        QTest::newRow("first_and_last_real") << Change([](auto& m) {
            m.c1 = 2.5f;
            m.x1 = 0.5f;
        }) << QStringLiteral("x1 1 → 0.5, c1 0 → 2.5");
        // 0.02f is really about 0.01999999955; the text must be the short decimal that reads back
        // to the same float.
        QTest::newRow("shortest_text_of_a_float") << Change([](auto& m) { m.part = 0.02f; })
                                                  << QStringLiteral("part 0.01 → 0.02");
        QTest::newRow("integer") << Change([](auto& m) { m.factor = 12; }) << QStringLiteral("factor 5 → 12");
        QTest::newRow("choice_by_its_key") << Change([](auto& m) { m.form = modalsynth::PoleForm::Itae; })
                                           << QStringLiteral("form binomial → itae");
    }
    void differences()
    {
        QFETCH(Change, change);
        QFETCH(QString, text);
        const modalsynth::ModelParameters before = Base();
        // Starts as a copy, so only what the row's change touches can differ.
        modalsynth::ModelParameters after = before;
        change(after);
        QCOMPARE(ParameterDifferences(before, after), text);
    }
};

QTEST_MAIN(ParameterDifferencesTest)
#include "parameter_differences_test.moc"
