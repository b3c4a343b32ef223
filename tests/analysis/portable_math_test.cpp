// SPDX-License-Identifier: GPL-3.0-or-later
// The portable elementary functions against the C library's long double ones
// rounded to double (64-bit results, so the rounded value is the correctly
// rounded one but in rare near-halfway cases): within 1 unit in the last
// place everywhere, equal nearly always; the special values as C's; complex
// division and modulus against long double computations of their own.
#include "analysis/portable_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace modalsynth::analysis::portable {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();
constexpr double kLargest = std::numeric_limits<double>::max();
// For a floating type min() is the smallest positive normal value, 2^-1022, not the most negative
// one; kTiny lies 52 binades below it at 2^-1074.
constexpr double kSmallestNormal = std::numeric_limits<double>::min();

// The distance in units in the last place: the number of doubles between them.
std::int64_t UlpDistance(double a, double b)
{
    // Maps a double to an integer that rises with its value, so that neighbouring doubles differ
    // by 1 even across zero. A negative double has its sign bit set and reads as a negative
    // integer that grows with the magnitude, so it is mirrored: -0.0 becomes 0, the same as +0.0,
    // and -kTiny becomes -1, which puts it 2 units from kTiny.
    auto ordered = [](double x) {
        const auto bits = std::bit_cast<std::int64_t>(x);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t da = ordered(a), db = ordered(b);
    return da > db ? da - db : db - da;
}

// How far a function lands from the reference on a set of arguments.
struct Agreement {
    std::int64_t worstUlps = 0;
    std::size_t equal = 0, total = 0;
    std::string worstCase;

    void Add(double got, long double reference, const std::string& arguments)
    {
        // The cast rounds the reference to double once. A reference beyond the double range
        // becomes infinity and a very small one a denormal or zero, so results at both ends are
        // compared as the function should return them.
        const double want = static_cast<double>(reference);
        ++total;
        // Comparing bits tells -0.0 from +0.0: such a pair is not counted as equal, though its
        // distance is 0 units and worstUlps does not move. Two NaNs match whatever their payloads.
        if (std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want) || (std::isnan(got) && std::isnan(want))) {
            ++equal;
            return;
        }
        // A NaN on one side only has no meaningful distance, so it takes the largest integer and
        // is sure to fail the limit in Expect.
        const std::int64_t ulps = std::isnan(got) || std::isnan(want) ? std::numeric_limits<std::int64_t>::max()
                                                                     : UlpDistance(got, want);
        // Strictly greater, so worstCase keeps the first of several equally bad arguments.
        if (ulps > worstUlps) {
            worstUlps = ulps;
            worstCase = arguments + ": " + std::to_string(got) + " vs " + std::to_string(want);
        }
    }
    void Expect(double leastEqualShare) const
    {
        // Called once after the last Add: a single argument off by 2 units fails here, however
        // many others agree.
        EXPECT_LE(worstUlps, 1) << worstCase;
        EXPECT_GE(static_cast<double>(equal), leastEqualShare * static_cast<double>(total))
            << equal << " of " << total << " equal";
    }
};

// std::to_string gives six decimals, so 1e-300 prints as 0.000000; the bit pattern in brackets
// identifies the argument exactly and can be cast back to reproduce a failure.
std::string Args(double x) { return std::to_string(x) + " (" + std::to_string(std::bit_cast<std::uint64_t>(x)) + ")"; }
std::string Args(double a, double b) { return Args(a) + ", " + Args(b); }

// Doubles spread over every binade: random bit patterns of the positive ones.
double AnyPositive(std::mt19937_64& random)
{
    // The mask clears the sign bit; infinities, NaNs and zero are drawn again. The exponent bits
    // are uniform, so each binade of normal numbers is equally likely and the denormals together
    // get the share of one.
    for (;;) {
        const double x = std::bit_cast<double>(random() & 0x7FFFFFFFFFFFFFFFull);
        if (std::isfinite(x) && x > 0)
            return x;
    }
}

const std::vector<double> kEdges{kTiny,       2 * kTiny,   kSmallestNormal, 0.5,  std::nextafter(1.0, 0.0), 1,
                                 std::nextafter(1.0, 2.0), 2, 0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bcdp0, 10,
                                 1e-300,      1e300,       kLargest,        std::numbers::e, 1e22, 1e-5, 3};

TEST(PortableMath, LogarithmsAgreeWithTheLongDoubleOnesOverEveryBinade)
{
    // The fixed seed repeats the same engine output on every run. The distributions' algorithms
    // are left to the standard library, so another library may test other arguments.
    std::mt19937_64 random(28);
    Agreement log, log10;
    auto check = [&](double x) {
        log.Add(Log(x), std::log(static_cast<long double>(x)), Args(x));
        log10.Add(Log10(x), std::log10(static_cast<long double>(x)), Args(x));
    };
    for (double x : kEdges)
        check(x);
    for (int i = 0; i < 200000; ++i)
        check(AnyPositive(random));
    // Random bit patterns seldom land here: [0.5, 2) holds two of the 2047 finite exponents, about
    // 200 of the 200000 draws above. Near 1 the logarithm passes through zero, where a small
    // absolute error is a large relative one.
    std::uniform_real_distribution<double> nearOne(0.5, 2);
    for (int i = 0; i < 100000; ++i)
        check(nearOne(random));
    // With 18 edges and 300000 random arguments, a share of 0.999 allows 300 results that differ,
    // each by at most one unit.
    log.Expect(0.999);
    log10.Expect(0.999);
}

TEST(PortableMath, ExpAgreesWithTheLongDoubleOneIncludingDenormalResults)
{
    std::mt19937_64 random(29);
    Agreement exp;
    auto check = [&](double x) { exp.Add(Exp(x), std::exp(static_cast<long double>(x)), Args(x)); };
    // The pairs straddle the limits of the result: 709.78 is finite and 709.79 overflows, -708.39
    // gives a normal number and -708.4 a denormal, -745.13 rounds to kTiny and -745.14 to zero.
    for (double x : {0.0, -0.0, 1.0, -1.0, 1e-300, -1e-300, 0.5, 709.78, 709.79, -708.39, -708.4, -745.13, -745.14,
                     -744.44, std::log(2.0), 2 * std::log(2.0), -std::log(2.0)})
        check(x);
    // The wide range runs slightly past overflow and underflow at its two ends; the small one
    // concentrates on results around 1.
    std::uniform_real_distribution<double> range(-746, 710), small(-1, 1);
    for (int i = 0; i < 200000; ++i) {
        check(range(random));
        check(small(random));
    }
    // Stricter than for the other functions: of 400017 arguments at most 40 may differ.
    exp.Expect(0.9999);
}

TEST(PortableMath, PowAgreesWithTheLongDoubleOne)
{
    std::mt19937_64 random(30);
    Agreement pow;
    auto check = [&](double x, double y) { pow.Add(Pow(x, y), std::pow(static_cast<long double>(x), static_cast<long double>(y)), Args(x, y)); };
    // The uses: powers of 10 along a grid, roots of coefficient ratios.
    std::uniform_real_distribution<double> decades(-12, 12), logBase(-30, 30), exponent(-20, 20);
    std::uniform_int_distribution<int> degree(1, 12);
    for (int i = 0; i < 100000; ++i) {
        check(10, decades(random));
        // std::pow and 1.0 / degree only produce arguments here. Their rounding does not matter,
        // since Pow and the reference receive the same doubles.
        check(std::pow(10.0, logBase(random)), 1.0 / degree(random));
        // The base lies between e^-3 and e^3, so the result stays between e^-60 and e^60, far from
        // overflow.
        check(std::exp(logBase(random) / 10), exponent(random));
    }
    // Integer powers of 10: the double nearest 10^k, as the decimal reader
    // gives it, up to 10^22 (10^23 lies exactly halfway between two doubles).
    for (int k = -30; k <= 22; ++k)
        EXPECT_EQ(Pow(10, k), std::strtod(("1e" + std::to_string(k)).c_str(), nullptr)) << "10^" << k;
    // The ends of the range for powers of two: 2^-1074 is kTiny, reached again below as 0.5^1074,
    // and 2^1023 is the largest power of two that a double holds.
    check(2, -1074);
    check(2, 1023);
    check(0.5, 1074);
    check(-2, 3);
    // A negative base with a fractional exponent is NaN on both sides, which Add counts as equal;
    // 1.0 / 3 is not exactly a third, so no real cube root is taken.
    check(-8, 1.0 / 3);
    pow.Expect(0.999);
}

TEST(PortableMath, PowOfLargeExponentsStaysWithinOneUnit)
{
    std::mt19937_64 random(31);
    Agreement pow;
    std::uniform_real_distribution<double> logResult(-740, 705), base(-50, 50);
    for (int i = 0; i < 100000; ++i) {
        const double x = std::exp(base(random));
        // ln 1 is 0 and would make the division below meaningless.
        if (x == 1)
            continue;
        // Chooses y so that x^y is about e^logResult, which stays below overflow but reaches into
        // the denormals. A base near 1 gives a huge exponent: x = e^0.001 with a target of 700
        // needs y = 700000. Any error in ln x is multiplied by y and turns into relative error of
        // the result.
        const double y = logResult(random) / std::log(x);
        pow.Add(Pow(x, y), std::pow(static_cast<long double>(x), static_cast<long double>(y)), Args(x, y));
    }
    pow.Expect(0.99);
}

TEST(PortableMath, Atan2AgreesWithTheLongDoubleOneInEveryQuadrant)
{
    std::mt19937_64 random(32);
    Agreement atan2;
    auto check = [&](double y, double x) {
        atan2.Add(Atan2(y, x), std::atan2(static_cast<long double>(y), static_cast<long double>(x)), Args(y, x));
    };
    std::bernoulli_distribution sign;
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 100000; ++i) {
        // These magnitudes are mostly many binades apart, so the angle is close to 0, pi/2 or pi;
        // the pairs from unit below supply the angles in between.
        check((sign(random) ? -1 : 1) * AnyPositive(random), (sign(random) ? -1 : 1) * AnyPositive(random));
        check(unit(random), unit(random));
    }
    // Quadrant and octant boundaries, and parts of very different sizes.
    for (double y : {1.0, -1.0, 1e-300, kTiny, kLargest, 3.0})
        for (double x : {1.0, -1.0, 1e-300, -kTiny, kLargest, -kLargest, 3.0, -3.0, std::nextafter(1.0, 2.0)}) {
            // Both orders, so that every listed value serves as numerator and as denominator.
            check(y, x);
            check(x, y);
        }
    atan2.Expect(0.999);
}

// C's atan2, pow, log and exp on zeros, infinities and NaN, written out.
TEST(PortableMath, SpecialValuesAreCs)
{
    // Dividing by 2 or 4 changes only the exponent, so half and quarter are the doubles nearest
    // pi/2 and pi/4.
    const double pi = std::numbers::pi, half = pi / 2, quarter = pi / 4;
    struct Case {
        std::function<double()> call;
        double expected;
        const char* what;
    };
    const Case cases[] = {
        {[] { return Atan2(0.0, 1.0); }, 0.0, "atan2(+0, 1)"},
        {[] { return Atan2(-0.0, 1.0); }, -0.0, "atan2(-0, 1)"},
        {[] { return Atan2(0.0, -0.0); }, pi, "atan2(+0, -0)"},
        {[] { return Atan2(-0.0, -1.0); }, -pi, "atan2(-0, -1)"},
        {[] { return Atan2(0.0, 0.0); }, 0.0, "atan2(+0, +0)"},
        {[] { return Atan2(2.0, 0.0); }, half, "atan2(2, +0)"},
        {[] { return Atan2(-2.0, -0.0); }, -half, "atan2(-2, -0)"},
        {[] { return Atan2(1.0, 1.0); }, quarter, "atan2(1, 1)"},
        {[] { return Atan2(-1.0, -1.0); }, -3 * quarter, "atan2(-1, -1)"},
        {[] { return Atan2(kInf, kInf); }, quarter, "atan2(inf, inf)"},
        {[] { return Atan2(kInf, -kInf); }, 3 * quarter, "atan2(inf, -inf)"},
        {[] { return Atan2(-kInf, 5.0); }, -half, "atan2(-inf, 5)"},
        {[] { return Atan2(5.0, -kInf); }, pi, "atan2(5, -inf)"},
        {[] { return Atan2(-5.0, kInf); }, -0.0, "atan2(-5, inf)"},
        {[] { return Atan2(kNaN, 1.0); }, kNaN, "atan2(nan, 1)"},
        {[] { return Log(1.0); }, 0.0, "log(1)"},
        {[] { return Log(0.0); }, -kInf, "log(0)"},
        {[] { return Log(-0.0); }, -kInf, "log(-0)"},
        {[] { return Log(-1.0); }, kNaN, "log(-1)"},
        {[] { return Log(kInf); }, kInf, "log(inf)"},
        {[] { return Log10(1000.0); }, 3.0, "log10(1000)"},
        {[] { return Log10(1e22); }, 22.0, "log10(1e22)"},
        {[] { return Log10(1.0); }, 0.0, "log10(1)"},
        {[] { return Log10(0.0); }, -kInf, "log10(0)"},
        {[] { return Exp(0.0); }, 1.0, "exp(0)"},
        {[] { return Exp(-kInf); }, 0.0, "exp(-inf)"},
        {[] { return Exp(kInf); }, kInf, "exp(inf)"},
        {[] { return Exp(710.0); }, kInf, "exp(710)"},
        {[] { return Exp(-746.0); }, 0.0, "exp(-746)"},
        {[] { return Exp(kNaN); }, kNaN, "exp(nan)"},
        {[] { return Pow(kNaN, 0.0); }, 1.0, "pow(nan, 0)"},
        {[] { return Pow(1.0, kNaN); }, 1.0, "pow(1, nan)"},
        {[] { return Pow(10.0, 3.0); }, 1000.0, "pow(10, 3)"},
        {[] { return Pow(10.0, -1.0); }, 0.1, "pow(10, -1)"},
        {[] { return Pow(2.0, 0.5); }, std::numbers::sqrt2, "pow(2, 0.5)"},
        {[] { return Pow(-2.0, 3.0); }, -8.0, "pow(-2, 3)"},
        {[] { return Pow(-2.0, 2.0); }, 4.0, "pow(-2, 2)"},
        {[] { return Pow(-2.0, 0.5); }, kNaN, "pow(-2, 0.5)"},
        {[] { return Pow(-1.0, kInf); }, 1.0, "pow(-1, inf)"},
        {[] { return Pow(0.0, -1.0); }, kInf, "pow(0, -1)"},
        {[] { return Pow(0.0, 2.0); }, 0.0, "pow(0, 2)"},
        {[] { return Pow(0.5, kInf); }, 0.0, "pow(0.5, inf)"},
        {[] { return Pow(0.5, -kInf); }, kInf, "pow(0.5, -inf)"},
        {[] { return Pow(kInf, -2.0); }, 0.0, "pow(inf, -2)"},
        {[] { return Pow(10.0, 400.0); }, kInf, "pow(10, 400)"},
        {[] { return Pow(10.0, -400.0); }, 0.0, "pow(10, -400)"},
        {[] { return Pow(2.0, -1074.0); }, kTiny, "pow(2, -1074)"},
    };
    for (const Case& c : cases) {
        const double got = c.call();
        // NaN equals nothing, itself included, so it needs a test of its own. The others are
        // compared as bits because == would accept +0.0 where atan2(-5, inf) must give -0.0.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << c.what << " = " << got;
        else
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(c.expected))
                << c.what << " = " << got;
    }
}

TEST(PortableMath, ModulusAgreesWithLongDoubleHypotWithoutOverflowOrUnderflow)
{
    std::mt19937_64 random(33);
    Agreement modulus;
    auto check = [&](double re, double im) {
        modulus.Add(Abs({re, im}), std::hypot(static_cast<long double>(re), static_cast<long double>(im)), Args(re, im));
    };
    std::bernoulli_distribution sign;
    for (int i = 0; i < 100000; ++i)
        check((sign(random) ? -1 : 1) * AnyPositive(random), (sign(random) ? -1 : 1) * AnyPositive(random));
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 100000; ++i)
        check(unit(random), unit(random));
    modulus.Expect(0.999);
    // Pythagorean triples are exact, also at the ends of the range.
    EXPECT_EQ(Abs({3, -4}), 5);
    // Squaring these parts directly would underflow to zero, and squaring those of the next case
    // would overflow, so both need scaling that loses no bits.
    EXPECT_EQ(Abs({5 * kTiny, 12 * kTiny}), 13 * kTiny);
    EXPECT_EQ(Abs({0x1p1000 * 3, 0x1p1000 * 4}), 0x1p1000 * 5);
    EXPECT_EQ(Abs({kLargest, 0}), kLargest);
    EXPECT_EQ(Abs({-0.0, 0.0}), 0);
    // An infinite part wins over a NaN in the other, as in C's hypot; a NaN beside a finite part
    // gives NaN.
    EXPECT_EQ(Abs({kInf, kNaN}), kInf);
    EXPECT_EQ(Abs({kNaN, -kInf}), kInf);
    EXPECT_TRUE(std::isnan(Abs({kNaN, 1})));
}

TEST(PortableMath, DivisionAgreesWithLongDoubleComplexDivision)
{
    std::mt19937_64 random(34);
    Agreement real, imaginary;
    // Quotients within the double range, operands over most of it.
    std::uniform_real_distribution<double> part(-1, 1), logScale(-150, 150);
    for (int i = 0; i < 200000; ++i) {
        // Scales from 1e-150 to 1e150 put the ratio of the scales between 1e-300 and 1e300, just
        // inside the limits of double.
        const double scaleA = std::pow(10.0, logScale(random)), scaleB = std::pow(10.0, logScale(random));
        const std::complex<double> a(part(random) * scaleA, part(random) * scaleA);
        const std::complex<double> b(part(random) * scaleB, part(random) * scaleB);
        const std::complex<double> q = Divide(a, b);
        const std::complex<long double> reference =
            std::complex<long double>(a.real(), a.imag()) / std::complex<long double>(b.real(), b.imag());
        const long double size = std::abs(reference);
        // The residual q b - a in long double: each part of q is within
        // half a unit of its own size plus the cancellation's share of |q|.
        const std::complex<long double> residual =
            std::complex<long double>(q.real(), q.imag()) * std::complex<long double>(b.real(), b.imag()) -
            std::complex<long double>(a.real(), a.imag());
        // Divided by |a|, the residual is the relative error of q as a whole, here at most 2^-51.
        // ASSERT leaves the test at the first failure, so the shares below are then not checked.
        ASSERT_LE(std::abs(residual), 0x1p-51L * std::abs(std::complex<long double>(a.real(), a.imag())))
            << Args(a.real(), a.imag()) << " / " << Args(b.real(), b.imag());
        // Parts not cancelled: within 1 unit of the rounded long double ones.
        if (std::fabs(reference.real()) > 1e-3L * size)
            real.Add(q.real(), reference.real(), Args(a.real(), b.real()));
        // A part much smaller than |q| may carry an error that is small only against |q|: with |q|
        // near 1, one unit there is 2^17 units of a part near 1e-5. Such parts are left to the
        // residual check and do not enter the total.
        if (std::fabs(reference.imag()) > 1e-3L * size)
            imaginary.Add(q.imag(), reference.imag(), Args(a.imag(), b.imag()));
    }
    real.Expect(0.998);
    imaginary.Expect(0.998);
}

TEST(PortableMath, DivisionHandlesZerosInfinitiesAndExtremeScales)
{
    // No overflow where the quotient is representable, nor underflow.
    const std::complex<double> large = Divide({kLargest, kLargest}, {kLargest, kLargest});
    // The squared modulus of the divisor would overflow if formed directly. Comparing complex
    // values with == ignores the sign of the zero part.
    EXPECT_EQ(large, std::complex<double>(1, 0));
    const std::complex<double> tiny = Divide({3 * kTiny, 4 * kTiny}, {0, kTiny});
    // (3 + 4i) / i = 4 - 3i; the common factor kTiny must cancel without being squared, which
    // would give zero.
    EXPECT_EQ(tiny, std::complex<double>(4, -3));
    EXPECT_EQ(Divide({1, 2}, {1, 0}), std::complex<double>(1, 2));
    EXPECT_EQ(Divide({-3, 4}, {0, 1}), std::complex<double>(4, 3));
    const std::complex<double> byZero = Divide({1, -1}, {0, 0});
    // Over a zero divisor each part becomes an infinity with the sign of the same part of the
    // numerator; a negative zero as the divisor's real part flips both, as the next case shows.
    EXPECT_EQ(byZero.real(), kInf);
    EXPECT_EQ(byZero.imag(), -kInf);
    const std::complex<double> byNegativeZero = Divide({1, -1}, {-0.0, 0});
    EXPECT_EQ(byNegativeZero.real(), -kInf);
    EXPECT_EQ(byNegativeZero.imag(), kInf);
    const std::complex<double> infinite = Divide({kInf, 0}, {1, 1});
    // The signs come from the direction of the quotient: 1 / (1 + i) points along 1 - i.
    EXPECT_EQ(infinite.real(), kInf);
    EXPECT_EQ(infinite.imag(), -kInf);
    const std::complex<double> vanishing = Divide({1, 1}, {kInf, 0});
    EXPECT_EQ(vanishing.real(), 0);
    EXPECT_EQ(vanishing.imag(), 0);
    const std::complex<double> nan = Divide({kNaN, 1}, {1, 1});
    // Each part of a quotient combines both parts of the numerator, so one NaN spoils both.
    EXPECT_TRUE(std::isnan(nan.real()) && std::isnan(nan.imag()));
}

}  // namespace
}  // namespace modalsynth::analysis::portable
