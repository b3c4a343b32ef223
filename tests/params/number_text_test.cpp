#include "number_text.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace modalsynth {
namespace {

struct DecimalCase {
    const char* text;
    const char* separator;
    const char* canonical;  // nullptr: not a number
    auto NameParts() const { return std::tuple(text, *separator == ',' ? "comma_separator" : "point_separator"); }
};

class DecimalSyntax : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalSyntax, AcceptsExactlyTheDecimalForm)
{
    const DecimalCase& c = GetParam();
    const std::optional<std::string> result = CanonicalDecimal(c.text, c.separator);
    if (c.canonical == nullptr)
        EXPECT_FALSE(result.has_value()) << c.text;
    else
        EXPECT_EQ(result.value_or("<none>"), c.canonical) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalSyntax,
    ::testing::Values(DecimalCase{"2", ".", "2"}, DecimalCase{"  -2.5  ", ".", "-2.5"},
                      DecimalCase{"+.5", ".", ".5"}, DecimalCase{"5.", ".", "5."},
                      DecimalCase{".", ".", "0."}, DecimalCase{"1e39", ".", "1e39"},
                      DecimalCase{"2,5e-1", ",", "2.5e-1"}, DecimalCase{" 2,5 ", ",", "2.5"},
                      DecimalCase{"1E+3", ".", "1e+3"},
                      DecimalCase{"2.5", ",", nullptr}, DecimalCase{"2,5x", ",", nullptr},
                      DecimalCase{"", ".", nullptr}, DecimalCase{"   ", ".", nullptr},
                      DecimalCase{"-", ".", nullptr}, DecimalCase{"1.2.3", ".", nullptr},
                      DecimalCase{"1e", ".", nullptr}, DecimalCase{"1e+", ".", nullptr},
                      DecimalCase{"e5", ".", nullptr}, DecimalCase{"0x10", ".", nullptr},
                      DecimalCase{"inf", ".", nullptr}, DecimalCase{"nan", ".", nullptr},
                      DecimalCase{"1,000.5", ".", nullptr}, DecimalCase{"10 ; limit", ".", nullptr},
                      DecimalCase{"1 2", ".", nullptr}, DecimalCase{"\t1", ".", nullptr}),
    test::ReadableCaseName());

struct IntegerCase {
    const char* text;
    std::optional<std::int32_t> expected;
    auto NameParts() const { return std::tuple(text); }
};

class IntegerSyntax : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerSyntax, AcceptsDecimalAndHexadecimalIntegers)
{
    EXPECT_EQ(TextToInteger(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerSyntax,
    ::testing::Values(IntegerCase{"20", 20}, IntegerCase{"  20", 20}, IntegerCase{"+5", 5},
                      IntegerCase{"-10", -10}, IntegerCase{"007", 7}, IntegerCase{"0x14", 20},
                      IntegerCase{"0X1f", 31}, IntegerCase{"$14", 20}, IntegerCase{"0xFFFFFFFF", -1},
                      IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                      IntegerCase{"2147483648", std::nullopt}, IntegerCase{"-2147483649", std::nullopt},
                      IntegerCase{"99999999999999999999999", std::nullopt},
                      IntegerCase{"0x123456789", std::nullopt}, IntegerCase{"0x", std::nullopt},
                      IntegerCase{"$", std::nullopt}, IntegerCase{"0xG", std::nullopt},
                      IntegerCase{"-0x10", std::nullopt}, IntegerCase{"2.5", std::nullopt},
                      IntegerCase{"20.0", std::nullopt}, IntegerCase{"", std::nullopt},
                      IntegerCase{"1 ", std::nullopt}, IntegerCase{"-", std::nullopt}),
    test::ReadableCaseName());

TEST(RealConversion, RangesOfDoubleAndExtended)
{
    EXPECT_EQ(TextToDouble("1e400", ".").status, RealStatus::OutOfRange);
    EXPECT_EQ(TextToExtended("1e400", ".").status, RealStatus::Ok);
    EXPECT_EQ(TextToExtended("-1e5000", ".").status, RealStatus::OutOfRange);

    const RealConversion<double> tiny = TextToDouble("1e-50", ".");
    EXPECT_EQ(tiny.status, RealStatus::Ok);
    EXPECT_EQ(tiny.value, 1e-50);
    EXPECT_EQ(TextToDouble("1e-400", ".").value, 0.0);  // below the denormals: 0, no error

    EXPECT_EQ(TextToDouble("0.1", ".").value, 0.1);
    EXPECT_EQ(TextToExtended("0.1", ".").value, 0.1L);
    EXPECT_EQ(TextToDouble("abc", ".").status, RealStatus::NotNumber);
}

TEST(RealConversion, ConvertsWithTheGivenSeparatorWhateverTheLocale)
{
    MODALSYNTH_SKIP_WITHOUT_LOCALE(test::kCommaLocale);
    test::ScopedNumericLocale comma(test::kCommaLocale);
    EXPECT_EQ(DecimalSeparator(), ",");
    EXPECT_EQ(TextToDouble("0,01", ",").value, 0.01);
    EXPECT_EQ(TextToDouble("0.01", ".").value, 0.01);
}

TEST(RealConversion, SeparatorFollowsTheLocale)
{
    EXPECT_EQ(DecimalSeparator(), ".");
}

}  // namespace
}  // namespace modalsynth
