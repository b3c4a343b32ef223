// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/number_text.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace modalsynth {
namespace {

// The tests take number texts through four steps: CanonicalDecimal checks the syntax,
// TextToInteger and ConvertInteger read 32-bit integers, ParseTypedAlfa reads a float, and
// TextToDouble and TextToExtended read the wider types. The first three run from tables of cases,
// the last from plain tests. The real-number functions receive the decimal separator as an
// argument, and the closing tests check that this argument, not the current locale, decides the
// reading.
struct DecimalCase {
    const char* text;
    const char* separator;
    const char* canonical;  // nullptr: not a number
    // GoogleTest names allow only letters, digits and underscores, so the separator appears as a
    // word.
    auto NameParts() const { return std::tuple(text, *separator == ',' ? "comma_separator" : "point_separator"); }
};

class DecimalSyntax : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalSyntax, AcceptsExactlyTheDecimalForm)
{
    const DecimalCase& c = GetParam();
    const std::optional<std::string> result = CanonicalDecimal(c.text, c.separator);
    // The null case is handled apart because comparing a std::string with a null pointer is
    // undefined. In the other branch value_or turns a wrongly rejected text into a plain mismatch.
    if (c.canonical == nullptr)
        EXPECT_FALSE(result.has_value()) << c.text;
    else
        EXPECT_EQ(result.value_or("<none>"), c.canonical) << c.text;
}

// The canonical form drops outer spaces and a leading plus, writes the separator as a point and
// the exponent letter in lower case: "2,5e-1" with a comma becomes "2.5e-1". Only the form is
// judged, not the size, so 1e39 passes. A lone separator counts as zero, but a tab is not trimmed
// and makes the text invalid.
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

// Hexadecimal texts fill all 32 bits and are read as two's complement, so 0xFFFFFFFF is -1, while
// decimal ones must lie between -2147483648 and 2147483647. Both 0x and $ mark hexadecimal, and
// neither takes a minus sign. Spaces may lead but not trail.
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

struct IntegerStatusCase {
    const char* text;
    IntegerStatus status;
    auto NameParts() const { return std::tuple(text); }
};

class IntegerRange : public ::testing::TestWithParam<IntegerStatusCase> {};

// An integer that the 32 bits cannot hold is told apart from a text that is
// not an integer at all; both take the default.
TEST_P(IntegerRange, TellsOutOfRangeFromNotAnInteger)
{
    const IntegerStatusCase& c = GetParam();
    EXPECT_EQ(ConvertInteger(c.text).status, c.status) << c.text;
    // Ties the two functions together: a value comes back exactly when the status is Ok.
    EXPECT_EQ(TextToInteger(c.text).has_value(), c.status == IntegerStatus::Ok) << c.text;
}

// The whole text must be an integer before its range matters: 99999999999999999999.5 is NotInteger
// although its digits alone would overflow. $100000000 is 2^32, the first hexadecimal value that
// needs a 33rd bit.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerRange,
    ::testing::Values(IntegerStatusCase{"2147483647", IntegerStatus::Ok},
                      IntegerStatusCase{"-2147483648", IntegerStatus::Ok},
                      IntegerStatusCase{"0xFFFFFFFF", IntegerStatus::Ok},
                      IntegerStatusCase{"2147483648", IntegerStatus::OutOfRange},
                      IntegerStatusCase{"-2147483649", IntegerStatus::OutOfRange},
                      IntegerStatusCase{"99999999999999999999", IntegerStatus::OutOfRange},
                      IntegerStatusCase{"0x123456789", IntegerStatus::OutOfRange},
                      IntegerStatusCase{"$100000000", IntegerStatus::OutOfRange},
                      IntegerStatusCase{"99999999999999999999.5", IntegerStatus::NotInteger},
                      IntegerStatusCase{"0x12345678G", IntegerStatus::NotInteger},
                      IntegerStatusCase{"2.5", IntegerStatus::NotInteger},
                      IntegerStatusCase{"", IntegerStatus::NotInteger}),
    test::ReadableCaseName());

struct TypedAlfaCase {
    const char* text;
    const char* separator;
    TypedAlfa::Status status;
    // Zero in every case whose status is not Ok.
    float value;
    auto NameParts() const { return std::tuple(text, *separator == ',' ? "comma_separator" : "point_separator"); }
};

class TypedAlfaText : public ::testing::TestWithParam<TypedAlfaCase> {};

// The float bound is where rounding to 32 bits gives an infinity: FLT_MAX is
// 3.40282346639e38 and half its last place 2^103 = 1.01e31, so 3.4028235e38
// still rounds down to FLT_MAX and 3.4028236e38 does not.
TEST_P(TypedAlfaText, ReadsTheTypedDegreeOfStability)
{
    const TypedAlfaCase& c = GetParam();
    const TypedAlfa typed = ParseTypedAlfa(c.text, c.separator);
    EXPECT_EQ(typed.status, c.status) << c.text;
    // Compared exactly, not within a tolerance, so the result must be the very float the compiler
    // makes of the same literal.
    EXPECT_EQ(typed.value, c.value) << c.text;
}

// Three ranges meet here. 1e39 fits a double but not a float, and -1e400 fits only the extended
// type; both are BeyondFloat. 1e5000 exceeds even the extended range and is Unreadable, like text
// that is no number. At the other end 1e-50 rounds to zero and stays Ok.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedAlfaText,
    ::testing::Values(
        TypedAlfaCase{"2", ".", TypedAlfa::Status::Ok, 2.0f},
        TypedAlfaCase{" -1,5 ", ",", TypedAlfa::Status::Ok, -1.5f},
        TypedAlfaCase{"0.1", ".", TypedAlfa::Status::Ok, 0.1f},
        TypedAlfaCase{"1e-50", ".", TypedAlfa::Status::Ok, 0.0f},
        TypedAlfaCase{"3.4028235e38", ".", TypedAlfa::Status::Ok, std::numeric_limits<float>::max()},
        TypedAlfaCase{"-3.4028235e38", ".", TypedAlfa::Status::Ok, -std::numeric_limits<float>::max()},
        TypedAlfaCase{"3.4028236e38", ".", TypedAlfa::Status::BeyondFloat, 0.0f},
        TypedAlfaCase{"1e39", ".", TypedAlfa::Status::BeyondFloat, 0.0f},
        TypedAlfaCase{"-1e400", ".", TypedAlfa::Status::BeyondFloat, 0.0f},
        TypedAlfaCase{"1e5000", ".", TypedAlfa::Status::Unreadable, 0.0f},
        TypedAlfaCase{"1.5", ",", TypedAlfa::Status::Unreadable, 0.0f},
        TypedAlfaCase{"", ".", TypedAlfa::Status::Unreadable, 0.0f},
        TypedAlfaCase{"abc", ".", TypedAlfa::Status::Unreadable, 0.0f}),
    test::ReadableCaseName());

// A double ends near 1.8e308 and the extended type near 1.2e4932, so 1e400 is out of range for the
// first and ordinary for the second.
TEST(RealConversion, RangesOfDoubleAndExtended)
{
    EXPECT_EQ(TextToDouble("1e400", ".").status, RealStatus::OutOfRange);
    EXPECT_EQ(TextToExtended("1e400", ".").status, RealStatus::Ok);
    EXPECT_EQ(TextToExtended("-1e5000", ".").status, RealStatus::OutOfRange);

    // Far below the smallest float, yet a normal double, so it must keep its value.
    const RealConversion<double> tiny = TextToDouble("1e-50", ".");
    EXPECT_EQ(tiny.status, RealStatus::Ok);
    EXPECT_EQ(tiny.value, 1e-50);
    EXPECT_EQ(TextToDouble("1e-400", ".").value, 0.0);  // below the denormals: 0, no error

    EXPECT_EQ(TextToDouble("0.1", ".").value, 0.1);
    // Where long double is wider than double, 0.1L differs from 0.1 in its low bits, so a
    // conversion that passed through double would fail here.
    EXPECT_EQ(TextToExtended("0.1", ".").value, 0.1L);
    EXPECT_EQ(TextToDouble("abc", ".").status, RealStatus::NotNumber);
}

TEST(RealConversion, ConvertsWithTheGivenSeparatorWhateverTheLocale)
{
    MODALSYNTH_SKIP_WITHOUT_LOCALE(test::kCommaLocale);
    test::ScopedNumericLocale comma(test::kCommaLocale);
    EXPECT_EQ(DecimalSeparator(), ",");
    EXPECT_EQ(TextToDouble("0,01", ",").value, 0.01);
    // With a comma locale in force, strtod would stop at the point and give 0; the separator
    // passed in must win.
    EXPECT_EQ(TextToDouble("0.01", ".").value, 0.01);
}

// Sets no locale itself and relies on the "C" locale in which a program starts. A comma locale
// left behind by another test would make it fail.
TEST(RealConversion, SeparatorFollowsTheLocale)
{
    EXPECT_EQ(DecimalSeparator(), ".");
}

}  // namespace
}  // namespace modalsynth
