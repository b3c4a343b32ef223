// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/log_format.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <stdexcept>

namespace modalsynth {
namespace {

// Checks the formatter behind the log lines: how reals are rounded, that the decimal separator
// ignores the locale, where long lines are cut and which values a format accepts. The table cases
// each print one real and compare the whole text; the separate tests cover integers, several
// values in a line and the errors.
struct FormatCase {
    const char* format;
    double value;
    const char* expected;
    auto NameParts() const { return std::tuple(format, expected); }
};

class FixedPointFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FixedPointFormat, PrintsTheExactBinaryValueRoundedHalfToEven)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatLine(c.format, {c.value}), c.expected);
}

// 0.0625 lies exactly between 0.062 and 0.063 and takes the even last digit; 0.1875 goes up to
// 0.188 by the same rule. A float is widened to double first, so its binary error shows once
// enough digits are printed: 0.1f ends in 15 at ten places. A negative value that rounds to zero
// keeps its sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedPointFormat,
    ::testing::Values(FormatCase{"%.3f", 0.5, "0.500"},
                      FormatCase{"%.3f", 0.0625, "0.062"},       // exact tie goes to even
                      FormatCase{"%.3f", 0.1875, "0.188"},       // exact tie goes to even
                      FormatCase{"%.3f", -0.5, "-0.500"},
                      FormatCase{"%.3f", double(2.0005f), "2.000"},  // 2.000499963...
                      FormatCase{"%.4f", double(2.0005f), "2.0005"},
                      FormatCase{"%.2f", 10.0, "10.00"},
                      FormatCase{"%.5f", double(0.1f), "0.10000"},
                      FormatCase{"%.10f", double(0.1f), "0.1000000015"},
                      FormatCase{"%.3f", 1e-45, "0.000"},
                      FormatCase{"%.3f", -1e-45, "-0.000"},
                      FormatCase{"%.10f", double(FLT_MAX),
                                 "340282346638528859811704183484516925440.0000000000"},
                      FormatCase{"x=%.3f сек", 1.0, "x=1.000 сек"}),
    test::ReadableCaseName());

TEST(LogFormat, IntegersAndPlainTextAndSeveralValues)
{
    EXPECT_EQ(FormatLine("Параметры интегрирования:", {}), "Параметры интегрирования:");
    EXPECT_EQ(FormatLine("%i", {std::int32_t{-10}}), "-10");
    EXPECT_EQ(FormatLine("Кратность dt=%i dt=%.4f сек tfinite=%.2f сек",
                         {std::int32_t{10}, double(0.001f), 5.0}),
              "Кратность dt=10 dt=0.0010 сек tfinite=5.00 сек");
}

TEST(LogFormat, AlwaysPrintsAPointUnderACommaLocale)
{
    MODALSYNTH_SKIP_WITHOUT_LOCALE(test::kCommaLocale);
    test::ScopedNumericLocale comma(test::kCommaLocale);
    EXPECT_EQ(FormatLine("a=%.3f", {2.5}), "a=2.500");
}

TEST(LogFormat, CutsLongLinesAt255CharactersNotBytes)
{
    // Eight values of 3.4e38 under "%.3f" make a line far longer than 255.
    const double big = FLT_MAX;
    // Each value takes 39 digits, a point and 3 decimals, 43 characters; eight of them with 7
    // spaces make 351.
    const std::string line = FormatLine("%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f",
                                        {big, big, big, big, big, big, big, big});
    EXPECT_EQ(line.size(), 255u);

    std::string cyrillic;
    for (int i = 0; i < 300; ++i)
        cyrillic += "ж";
    // Text without any value is cut too. A cut at 255 bytes would keep 127 letters and half of the
    // next one.
    const std::string cut = FormatLine(cyrillic, {});
    EXPECT_EQ(cut.size(), 2u * 255u);  // two bytes each, none split
}

TEST(LogFormat, RejectsValuesThatDoNotMatchTheFormat)
{
    // Nothing is converted: %i needs an integer and %.3f a double, even where the value would fit.
    // Too few and too many values are both errors.
    EXPECT_THROW(FormatLine("%i", {1.5}), std::logic_error);
    EXPECT_THROW(FormatLine("%.3f", {std::int32_t{1}}), std::logic_error);
    EXPECT_THROW(FormatLine("%.3f %.3f", {1.0}), std::logic_error);
    EXPECT_THROW(FormatLine("%.3f", {1.0, 2.0}), std::logic_error);
    EXPECT_THROW(FormatLine("%s", {}), std::logic_error);
}

}  // namespace
}  // namespace modalsynth
