// SPDX-License-Identifier: GPL-3.0-or-later
// The [Design] keys: the pole pattern read from the parameter file, its
// warnings, and the editor's document of it.
#include "model/exceptions.h"
#include "params/file_store.h"
#include "params/parameter_document.h"
#include "params/parameter_reading.h"
#include "params/parameter_warnings.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace modalsynth {
namespace {

using Lines = std::vector<std::string>;

// Follows the [Design] keys through the three places that deal with them: ReadModelParameters
// fills the model or throws EOverflow, ParameterWarnings says in words what was not taken as
// written, and ParameterDocument shows, checks and saves the values for the editor. Reading and
// warnings work on snapshots that carry their own text, so this path serves as the name that
// messages quote. The document tests use real files in a temporary folder.
const std::filesystem::path kFile = "/params/p.txt";

// One [Design] section and what must come of it. The form and the coefficients are separate
// expectations: a refused custom shape falls back to Binomial, yet c2 and c1 keep the numbers that
// were read.
struct DesignCase {
    const char* name;
    std::string design;  // the [Design] section's lines
    PoleForm form;       // as read
    float c2, c1;        // as read
    Lines warnings;
    auto NameParts() const { return std::tuple(name); }
};

class DesignKeys : public ::testing::TestWithParam<DesignCase> {};

TEST_P(DesignKeys, AreReadAndWarnedAbout)
{
    const DesignCase& c = GetParam();
    // A [Data] key goes in front and its value is checked too, so a bad pattern must not disturb
    // the reading of another section.
    const ParameterSnapshot snapshot{kFile, "[Data]\nKu=2\n[Design]\n" + c.design};
    ModelParameters model;
    ReadModelParameters(snapshot, model);
    EXPECT_EQ(model.form, c.form);
    EXPECT_EQ(model.c2, c.c2);
    EXPECT_EQ(model.c1, c.c1);
    EXPECT_EQ(model.Ku, 2.0f);
    // Compares whole texts and their order; an empty list means that no warning may appear.
    EXPECT_EQ(ParameterWarnings(snapshot, "."), c.warnings);
}

// In c2_not_a_number only c2 falls back to 3, and 3·3 = 9 keeps the custom form acceptable. In
// custom_unstable 1·0.5 = 0.5 is not above 1, so the form itself falls back. In
// custom_at_the_stability_edge the product 1.0000001 passes that rule, but the form is still
// refused because its slowest root lies too near the edge.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesignKeys,
    ::testing::Values(
        DesignCase{"absent", "", PoleForm::Binomial, 3, 3, {}},
        DesignCase{"binomial", "form=binomial\n", PoleForm::Binomial, 3, 3, {}},
        DesignCase{"butterworth", "form=butterworth\n", PoleForm::Butterworth, 3, 3, {}},
        DesignCase{"itae_any_case", "form = ITAE\n", PoleForm::Itae, 3, 3, {}},
        DesignCase{"bessel", "form=Bessel\n", PoleForm::Bessel, 3, 3, {}},
        DesignCase{"custom", "form=custom\nc2=2.5\nc1=1.5\n", PoleForm::Custom, 2.5f, 1.5f, {}},
        DesignCase{"custom_with_defaults", "form=custom\n", PoleForm::Custom, 3, 3, {}},
        DesignCase{"empty_form", "form=\n", PoleForm::Binomial, 3, 3, {}},
        DesignCase{"unknown_form",
                   "form=chebyshev\n",
                   PoleForm::Binomial,
                   3,
                   3,
                   {"Предупреждение: [Design] form=chebyshev не прочитано (неизвестное значение, допустимы: binomial, "
                    "butterworth, itae, bessel, custom), взято значение по умолчанию binomial"}},
        DesignCase{"c2_not_a_number",
                   "form=custom\nc2=2,5\n",
                   PoleForm::Custom,
                   3,
                   3,
                   {"Предупреждение: [Design] c2=2,5 не прочитано (десятичный разделитель «,», а по региональным "
                    "настройкам нужен «.»), взято значение по умолчанию 3"}},
        DesignCase{"custom_unstable",
                   "form=custom\nc2=1\nc1=0.5\n",
                   PoleForm::Binomial,
                   1,
                   0.5f,
                   {"Предупреждение: [Design] form=custom не прочитано (форма неустойчива: нужно c2·c1 > 1 (c2 = 1, "
                    "c1 = 0.5)), взято значение по умолчанию binomial"}},
        DesignCase{"custom_negative_c1",
                   "form=custom\nc1=-2\n",
                   PoleForm::Binomial,
                   3,
                   -2,
                   {"Предупреждение: [Design] form=custom не прочитано (форма неустойчива: нужно c1 > 0 (c2 = 3, "
                    "c1 = -2)), взято значение по умолчанию binomial"}},
        // c2 and c1 are not read while the form is not custom: they keep their defaults.
        DesignCase{"unstable_but_not_custom", "form=itae\nc2=-1\nc1=-1\n", PoleForm::Itae, 3, 3, {}},
        DesignCase{"beyond_float_but_binomial", "c1=1e39\nc2=-3.5e38\n", PoleForm::Binomial, 3, 3, {}},
        DesignCase{"beyond_double_but_bessel", "form=bessel\nc2=1e999\n", PoleForm::Bessel, 3, 3, {}},
        DesignCase{"custom_at_the_stability_edge",
                   "form=custom\nc2=1\nc1=1.0000001\n",
                   PoleForm::Binomial,
                   1,
                   1.0000001f,
                   {"Предупреждение: [Design] form=custom не прочитано (форма слишком близка к границе устойчивости: "
                    "у медленнейшего корня |Re| < 0.01 (c2 = 1, c1 = 1.0000001)), взято значение по умолчанию binomial"}}),
    test::ReadableCaseName());

TEST(DesignKeys, ARealBeyondTheFloatRangeOverflowsAsTheOtherKeysDo)
{
    ModelParameters model;
    // 1e39 is a well-formed number above the float limit of about 3.4e38, so the read throws. Text
    // that is no number, such as 2,5, gives the default and a warning instead.
    EXPECT_THROW(ReadModelParameters(ParameterSnapshot{kFile, "[Design]\nform=custom\nc2=1e39\n"}, model), EOverflow);
    // The warnings never throw: one line names the key, its text, the file and the
    // custom shape; no line says another pattern is taken.
    const Lines warnings = ParameterWarnings({kFile, "[Design]\nform=custom\nc2=1e39\n"}, ".");
    EXPECT_EQ(warnings, Lines{"Ошибка: [Design] c2=1e39 в файле «/params/p.txt» вне диапазона 32-битного числа (по "
                              "модулю до 3.4028235e38): пользовательское распределение полюсов (form=custom) не "
                              "задается; расчет остановлен"});
}

TEST(DesignKeys, AnEchoedKeyBeyondTheFloatRangeIsNamedWithItsFile)
{
    ModelParameters model;
    // Kf and x1 are both out of range. Kf comes first in the text, but the expected line names x1,
    // so the reading order is not the order of lines in the file. The 0xFF byte in the folder's
    // name must come out escaped.
    const ParameterSnapshot snapshot{"dir\xFF/p.txt", "[Data]\nKu=2\nKf=-1e39\nx1=1e40\n"};
    EXPECT_THROW(ReadModelParameters(snapshot, model), EOverflow);
    // The first in the reading order, as the read stops there.
    EXPECT_EQ(ParameterWarnings(snapshot, "."),
              Lines{"Ошибка: [Data] x1=1e40 в файле «dir\\xFF/p.txt» вне диапазона 32-битного числа (по модулю до "
                    "3.4028235e38); расчет остановлен"});
}

TEST(DesignKeys, TheTableHasOneRowGroupForThem)
{
    std::vector<std::string_view> keys;
    for (const ParameterSpec& spec : kParameterTable)
        if (spec.section == "Design")
            keys.push_back(spec.key);
    // Fixes the order of the rows as well as their presence.
    EXPECT_EQ(keys, (std::vector<std::string_view>{"form", "c2", "c1"}));
    // The existing keys keep their places, first.
    EXPECT_EQ(kParameterTable[12].key, "tfinite");
}

// The editor's document: the default name where the key is missing, and the
// custom shape's problem on the form, where the commands read it.
TEST(DesignKeys, TheDocumentShowsTheFormAndRefusesAnUnstableCustomShape)
{
    const test::TempDir dir;
    const std::filesystem::path file = dir.Write("p.txt", "[Data]\nKu=2\n");
    // Both paths name the same file, so the read at the end sees what Save wrote.
    ParameterDocument document({file, file});
    std::size_t form = 0, c1 = 0;
    // Text, SetText and Problem take an index into kParameterTable, so the rows are looked up by
    // key.
    for (std::size_t i = 0; i < kParameterTable.size(); ++i) {
        if (kParameterTable[i].key == "form")
            form = i;
        if (kParameterTable[i].key == "c1")
            c1 = i;
    }
    EXPECT_EQ(document.Text(form), "binomial");
    EXPECT_FALSE(document.Problem(form));
    document.SetText(form, "custom");
    // The file has no c2 or c1, so both stand at 3, and 3·3 = 9 is above 1.
    EXPECT_FALSE(document.Problem(form));
    document.SetText(c1, "0.2");
    // c2 is still 3, so 3·0.2 = 0.6 breaks the rule. The problem shows on form although c1 was the
    // field changed.
    ASSERT_TRUE(document.Problem(form));
    EXPECT_NE(document.Problem(form)->find("c2·c1 > 1"), std::string::npos);
    // Save returns a value when it refuses and an empty optional on success.
    EXPECT_TRUE(document.Save().has_value());  // nothing written while a field is invalid
    document.SetText(form, "bogus");
    ASSERT_TRUE(document.Problem(form));
    EXPECT_NE(document.Problem(form)->find("неизвестное значение"), std::string::npos);
    document.SetText(form, "bessel");
    // c1 is still 0.2, but it does not count against bessel, so the save goes through.
    EXPECT_FALSE(document.Save());
    ModelParameters model;
    ReadModelParameters(file, model);
    EXPECT_EQ(model.form, PoleForm::Bessel);
    EXPECT_EQ(model.c1, 3.0f);  // kept in the file, but read for the custom form only
}

// A new file gets the [Design] keys only when they differ from their defaults.
TEST(DesignKeys, ANewFileHoldsThemOnlyWhenChosen)
{
    const test::TempDir dir;
    for (const bool chosen : {false, true}) {
        const std::filesystem::path file = dir.Path() / (chosen ? "chosen.txt" : "plain.txt");
        ParameterDocument document({file, file});
        for (std::size_t i = 0; i < kParameterTable.size(); ++i)
            if (chosen && kParameterTable[i].key == "form")
                document.SetText(i, "itae");
        EXPECT_EQ(document.Save(), std::nullopt);
        // A missing file reads as an empty optional, so value() would throw and fail the test.
        const std::string text = ReadWholeFile(file).value();
        // Each file must have exactly one of the two endings. In the chosen one c2 and c1 stay
        // out, as only form differs from its default.
        EXPECT_EQ(text.ends_with("[Model]\nfactor=10\ntfinite=10\n"), !chosen) << text;
        EXPECT_EQ(text.ends_with("tfinite=10\n[Design]\nform=itae\n"), chosen) << text;
    }
}

}  // namespace
}  // namespace modalsynth
