// SPDX-License-Identifier: GPL-3.0-or-later
// The variant template: numbers written without a separator, ranges and
// lists, what a template may not say, and draws that a seed repeats.
#include "params/variant_template.h"
#include "params/ini_lookup.h"
#include "params/number_text.h"

#include <gtest/gtest.h>

#include <set>

namespace modalsynth {
namespace {

TEST(VariantTemplate, SeparatorFreeTextReadsBackUnderEitherSeparator)
{
    // A DecimalValue is a whole number and a power of ten: {1730, -2} is 17.30, which loses its
    // trailing zero and becomes 173e-1. Small powers are written out, so {1, 2} gives 100, while
    // {3, 9} stays 3e9. Zero drops its exponent.
    const struct {
        DecimalValue value;
        const char* text;
        double number;
    } cases[] = {{{15, -3}, "15e-3", 0.015}, {{1730, -2}, "173e-1", 17.3}, {{10, 0}, "10", 10},
                 {{1, 2}, "100", 100},      {{-25, -1}, "-25e-1", -2.5}, {{0, -5}, "0", 0},
                 {{3, 9}, "3e9", 3e9}};
    for (const auto& [value, text, number] : cases) {
        EXPECT_EQ(SeparatorFreeText(value), text);
        for (const char* separator : {".", ","}) {
            const RealConversion<double> read = TextToDouble(text, separator);
            EXPECT_EQ(read.status, RealStatus::Ok) << text;
            // Exact equality: 15e-3 has to convert to the very double that the literal 0.015
            // gives.
            EXPECT_EQ(read.value, number) << text;
        }
    }
}

// Every value a key may take, by drawing many times.
std::set<std::string> Drawn(const std::string& templateText, std::string_view key, int draws = 2000)
{
    const TemplateReading reading = ReadVariantTemplate(templateText, ",");
    // ASSERT_TRUE cannot be used in a function that returns a value, so the test goes on after a
    // failure; the loop condition below then keeps an unread template from being dereferenced.
    EXPECT_TRUE(reading.read) << reading.whyNot;
    std::set<std::string> seen;
    std::mt19937_64 random(5);
    // The draws must far outnumber the possible values, or a rare one could be missed and the set
    // come out short.
    for (int i = 0; i < draws && reading.read; ++i)
        seen.insert(FindIniValue(DrawVariant(*reading.read, random, "01"), "Data", key).text);
    // The set holds texts, not numbers, so two spellings of one value would count as two.
    return seen;
}

TEST(VariantTemplate, RangesAndListsGiveEachOfTheirValues)
{
    // Both ends belong to the range: 1, 1.5, 2, 2.5 and 3. The templates here are read with "," as
    // the separator, yet a point is accepted as well.
    EXPECT_EQ(Drawn("[Data]\nKu=1..3 step 0.5\n", "Ku"), (std::set<std::string>{"1", "15e-1", "2", "25e-1", "3"}));
    EXPECT_EQ(Drawn("[Data]\nKu=1,5..2,5 step 0,5\n", "Ku"), (std::set<std::string>{"15e-1", "2", "25e-1"}));
    EXPECT_EQ(Drawn("[Data]\nKu=0.2|7|1e-3\n", "Ku"), (std::set<std::string>{"2e-1", "7", "1e-3"}));
    // Without a step: the width 17's leading place (10) two places finer, 0.1.
    const std::set<std::string> u0 = Drawn("[Data]\nu0=8..25\n", "u0", 20000);
    // 17 / 0.1 is 170 steps, and the starting value makes 171.
    EXPECT_EQ(u0.size(), 171u);
    EXPECT_TRUE(u0.count("8") && u0.count("25") && u0.count("173e-1"));
    // A fixed value with a point is written without one.
    EXPECT_EQ(Drawn("[Data]\npart=0.01\n", "part"), (std::set<std::string>{"1e-2"}));
}

TEST(VariantTemplate, SameSeedSameDrawsAndTheVariantIsSet)
{
    // The template has no variant key of its own, so the one found in the result comes from the
    // argument of DrawVariant.
    const std::string text = "; kept\n[Data]\nKu=1..5 step 0.5\nu0=8..25\n[Design]\nform=binomial|itae\n"
                             "[Variants]\nallow_divergence=yes\n[Report]\ngroup=A-1\n";
    const TemplateReading reading = ReadVariantTemplate(text, ".");
    ASSERT_TRUE(reading.read) << reading.whyNot;
    EXPECT_TRUE(reading.read->allowDivergence);
    // Not named in the template, so it stays off.
    EXPECT_FALSE(reading.read->allowNoU0Crossing);
    // Each draw advances the generator it is given, so both must be drawn from equally often to
    // stay in step.
    std::mt19937_64 first(42), second(42);
    for (int i = 0; i < 20; ++i) {
        const std::string drawn = DrawVariant(*reading.read, first, "07");
        EXPECT_EQ(drawn, DrawVariant(*reading.read, second, "07"));
        EXPECT_TRUE(drawn.starts_with("; kept\n[Data]\n"));
        // The section steers the drawing and is left out of the drawn file.
        EXPECT_EQ(drawn.find("[Variants]"), std::string::npos);
        // The variant is kept as text, with its leading zero.
        EXPECT_EQ(FindIniValue(drawn, "Report", "variant").text, "07");
        EXPECT_EQ(FindIniValue(drawn, "Report", "group").text, "A-1");
    }
}

TEST(VariantTemplate, RefusesWithTheKeyAndTheReason)
{
    // Each reason repeats the key and its value as written. A step of 1e-7 from 0 to 1 would give
    // 10000001 values, above the million allowed. For a whole-number key, whole ends are not
    // enough: 1..2 step 0.5 would pass through 1.5. One bad item refuses the whole list.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"[Data]\nKu=5..1\n", "[Data] Ku=5..1: диапазон пуст: начало больше конца"},
        {"[Data]\nKu=1..x\n", "[Data] Ku=1..x: границы диапазона не числа"},
        {"[Data]\nKu=1..2 step -1\n", "[Data] Ku=1..2 step -1: шаг диапазона должен быть больше 0"},
        {"[Data]\nKu=1..2 step q\n", "[Data] Ku=1..2 step q: шаг диапазона не число"},
        {"[Data]\nKu=0..1 step 1e-7\n", "[Data] Ku=0..1 step 1e-7: в диапазоне больше миллиона значений"},
        {"[Data]\nKu=1|a\n", "[Data] Ku=1|a: «a» — не число"},
        {"[Model]\nfactor=2.5\n", "[Model] factor=2.5: «2.5» — не целое число"},
        {"[Model]\nfactor=1..2 step 0.5\n", "[Model] factor=1..2 step 0.5: значения должны быть целыми"},
        {"[Design]\nform=itae|round\n", "[Design] form=itae|round: «round» — не одно из допустимых значений"},
    };
    for (const auto& [text, reason] : cases) {
        const TemplateReading reading = ReadVariantTemplate(text, ".");
        EXPECT_FALSE(reading.read) << text;
        EXPECT_EQ(reading.whyNot, reason);
    }
}

}  // namespace
}  // namespace modalsynth
