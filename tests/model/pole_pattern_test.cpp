// SPDX-License-Identifier: GPL-3.0-or-later
// The pole patterns' shapes: their roots, their slowest decay, and which
// custom shapes are refused; the coefficients place the pattern's poles.
#include "model/coefficients.h"
#include "model/pole_pattern.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <cstdint>
#include <vector>

namespace modalsynth {
namespace {

std::complex<double> ShapeAt(PatternShape shape, std::complex<double> s)
{
    return s * s * s + shape.c2 * s * s + shape.c1 * s + 1.0;
}

struct ShapeCase {
    const char* name;
    PoleForm form;
    double c2, c1;   // written out independently of the tool
    double sigma;    // the slowest decay, from the textbook roots
    auto NameParts() const { return std::tuple(name); }
};

class PatternShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PatternShapes, HaveTheirTextbookCoefficientsRootsAndSlowestDecay)
{
    const ShapeCase& c = GetParam();
    const PatternShape shape = ShapeOf(c.form, 7, 7);  // the custom values count for custom only
    EXPECT_NEAR(shape.c2, c.c2, 1e-4);
    EXPECT_NEAR(shape.c1, c.c1, 1e-4);
    EXPECT_NEAR(SlowestDecay(shape), c.sigma, 1e-3);
    for (const std::complex<double>& root : ShapeRoots(shape))
        EXPECT_LT(std::abs(ShapeAt(shape, root)), 1e-12) << root;
    // The three roots multiply to -1 and add up to -c2.
    const auto roots = ShapeRoots(shape);
    EXPECT_NEAR(std::abs(roots[0] * roots[1] * roots[2] + 1.0), 0, 1e-12);
    EXPECT_NEAR(std::abs(roots[0] + roots[1] + roots[2] + shape.c2), 0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PatternShapes,
    ::testing::Values(ShapeCase{"binomial", PoleForm::Binomial, 3, 3, 1},
                      ShapeCase{"butterworth", PoleForm::Butterworth, 2, 2, 0.5},
                      ShapeCase{"itae", PoleForm::Itae, 1.75, 2.15, 0.5210},
                      // s^3 + 6s^2 + 15s + 15 normalised: 6/15^(1/3), 15/15^(2/3).
                      ShapeCase{"bessel", PoleForm::Bessel, 2.43288, 2.46621, 0.7456}),
    test::ReadableCaseName());

// Unsigned integers as 32-bit limbs, least significant first: enough to cube
// a 54-bit odd number exactly.
using Limbs = std::vector<std::uint32_t>;

Limbs Multiply(const Limbs& a, const Limbs& b)
{
    Limbs product(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            const std::uint64_t sum = std::uint64_t{a[i]} * b[j] + product[i + j] + carry;
            product[i + j] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
        product[i + b.size()] = static_cast<std::uint32_t>(carry);
    }
    return product;
}

// -1, 0 or 1 as a is below, equal to or above b (same number of limbs).
int Compare(const Limbs& a, const Limbs& b)
{
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

TEST(PatternShapes, BesselScaleIsTheCubeRootOf15RoundedToNearest)
{
    // The constant is m * 2^-51 with m a 53-bit integer (it lies in [2, 4)); its
    // rounding interval ends at (2m -+ 1) * 2^-52, whose cubes (2m -+ 1)^3 * 2^-156
    // must lie below and above 15, i.e. (2m -+ 1)^3 against 15 * 2^156.
    int exponent = 0;
    EXPECT_EQ(std::frexp(kCubeRootOf15, &exponent), kCubeRootOf15 / 4);
    ASSERT_EQ(exponent, 2);
    const auto m = static_cast<std::uint64_t>(std::ldexp(kCubeRootOf15, 51));
    ASSERT_EQ(std::ldexp(static_cast<double>(m), -51), kCubeRootOf15);
    const auto cube = [](std::uint64_t odd) {
        const Limbs n{static_cast<std::uint32_t>(odd), static_cast<std::uint32_t>(odd >> 32)};
        Limbs c = Multiply(Multiply(n, n), n);
        c.resize(6);
        return c;
    };
    const Limbs fifteen{0, 0, 0, 0, 15u << 28, 0};  // 15 * 2^156, 156 = 4 * 32 + 28
    EXPECT_EQ(Compare(cube(2 * m - 1), fifteen), -1);
    EXPECT_EQ(Compare(cube(2 * m + 1), fifteen), 1);
    // The Bessel shape is divided out from it in double precision.
    const PatternShape bessel = ShapeOf(PoleForm::Bessel, 0, 0);
    EXPECT_EQ(bessel.c2, 6 / kCubeRootOf15);
    EXPECT_EQ(bessel.c1, 15 / (kCubeRootOf15 * kCubeRootOf15));
}

TEST(PatternShapes, BinomialRootsAreExactlyMinusOneThreeTimes)
{
    for (const std::complex<double>& root : ShapeRoots(ShapeOf(PoleForm::Binomial, 0, 0)))
        EXPECT_EQ(root, std::complex<double>(-1, 0));
    EXPECT_EQ(SlowestDecay({3, 3}), 1.0);
}

TEST(PatternShapes, CustomTakesItsOwnCoefficients)
{
    const PatternShape shape = ShapeOf(PoleForm::Custom, 2.5, 1.25);
    EXPECT_EQ(shape.c2, 2.5);
    EXPECT_EQ(shape.c1, 1.25);
    // The slowest decay is checked against the polynomial's own roots.
    const double sigma = SlowestDecay(shape);
    for (const std::complex<double>& root : ShapeRoots(shape)) {
        EXPECT_LT(std::abs(ShapeAt(shape, root)), 1e-12);
        EXPECT_LE(sigma, -root.real() + 1e-15);
    }
}

TEST(PatternShapes, ThreeRealRootsOfAnOverdampedShape)
{
    // (s + 0.5)(s + 1)(s + 2) = s^3 + 3.5 s^2 + 3.5 s + 1.
    const PatternShape shape{3.5, 3.5};
    EXPECT_NEAR(SlowestDecay(shape), 0.5, 1e-12);
    std::vector<double> reals;
    for (const std::complex<double>& root : ShapeRoots(shape)) {
        EXPECT_EQ(root.imag(), 0);
        reals.push_back(root.real());
    }
    std::sort(reals.begin(), reals.end());
    EXPECT_NEAR(reals[0], -2, 1e-12);
    EXPECT_NEAR(reals[1], -1, 1e-12);
    EXPECT_NEAR(reals[2], -0.5, 1e-12);
}

struct StabilityCase {
    const char* name;
    double c2, c1;
    const char* reason;  // a part of the reason; empty when stable
    auto NameParts() const { return std::tuple(name); }
};

class CustomShapeStability : public ::testing::TestWithParam<StabilityCase> {};

TEST_P(CustomShapeStability, IsRefusedWithItsReason)
{
    const StabilityCase& c = GetParam();
    const std::optional<std::string> reason = UnstableShapeReason(c.c2, c.c1);
    if (std::string(c.reason).empty()) {
        EXPECT_FALSE(reason) << *reason;
    } else {
        ASSERT_TRUE(reason);
        EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CustomShapeStability,
    ::testing::Values(StabilityCase{"stable", 2, 2, ""}, StabilityCase{"at_the_edge", 1, 1.0000001, "слишком близка"},
                      StabilityCase{"far_from_the_edge", 1, 1.1, ""},
                      StabilityCase{"slowest_root_far_too_slow", 100.01, 1, "слишком близка"},
                      StabilityCase{"slowest_root_0_27", 5, 5, ""},  // (s + 1)(s² + 4s + 1)
                      StabilityCase{"product_one", 1, 1, "c2·c1 > 1"}, StabilityCase{"product_below", 2, 0.4, "c2·c1 > 1"},
                      StabilityCase{"c2_zero", 0, 5, "c2 > 0"}, StabilityCase{"c2_negative", -1, -3, "c2 > 0"},
                      StabilityCase{"c1_negative", 3, -1, "c1 > 0"},
                      StabilityCase{"infinite", INFINITY, 2, "конечными"}, StabilityCase{"nan", 2, NAN, "конечными"}),
    test::ReadableCaseName());

// The plant a2 y''' + a1 y'' + y' = Ku u closed by the coefficients has the
// characteristic polynomial a2 s^3 + (a1 + Ku Ke b2) s^2 + (1 + Ku Ke b1) s + Ku Ke;
// divided by a2 it must be s^3 + c2 w s^2 + c1 w^2 s + w^3 with w = alfa / sigma.
TEST(PatternCoefficients, PlaceThePatternsCharacteristicPolynomial)
{
    for (const PoleForm form : {PoleForm::Butterworth, PoleForm::Itae, PoleForm::Bessel}) {
        ModelParameters model;
        model.a2 = 0.01f;
        model.a1 = 0.2f;
        model.Ku = 2;
        model.form = form;
        const float alfa = 8;
        Coefficients c;
        ComputeCoefficientsInto(model, alfa, c);
        const PatternShape shape = ShapeOf(form, 0, 0);
        const double w = alfa / SlowestDecay(shape);
        const double kk = double{model.Ku} * c.Ke;
        EXPECT_NEAR(kk / model.a2, w * w * w, 1e-6 * w * w * w) << kPoleFormKeys[static_cast<int>(form)];
        EXPECT_NEAR((model.a1 + kk * c.b2) / model.a2, shape.c2 * w, 1e-5 * w);
        EXPECT_NEAR((1 + kk * c.b1) / model.a2, shape.c1 * w * w, 1e-5 * w * w);
        // The slowest design pole lies at -alfa.
        double slowest = -1e300;
        for (const std::complex<double>& pole : DesignPoles(model, alfa))
            slowest = std::max(slowest, pole.real());
        EXPECT_NEAR(slowest, -alfa, 1e-9);
    }
}

TEST(PatternCoefficients, BinomialIsTheTriplePoleBitForBit)
{
    // The coefficients of the triple pole, Ke = alfa^3 a2 / Ku, b2 = 3/alfa^2 - a1/(Ku Ke),
    // b1 = 3/alfa - 1/(Ku Ke), in extended precision with each stored as float.
    ModelParameters model;
    model.a2 = 0.01f;
    model.a1 = 0.2f;
    model.Ku = 2;
    for (const float alfa : {0.5f, 5.0f, 13.0f, -1.0f, 1234.5f}) {
        Coefficients c;
        ComputeCoefficientsInto(model, alfa, c);
        const long double a = alfa;
        const float ke = static_cast<float>(a * a * a * (static_cast<long double>(model.a2) / model.Ku));
        const float b2 = static_cast<float>(3 / (a * a) - model.a1 / (static_cast<long double>(model.Ku) * ke));
        const float b1 = static_cast<float>(3 / a - 1 / (static_cast<long double>(model.Ku) * ke));
        EXPECT_EQ(c.Ke, ke);
        EXPECT_EQ(c.b2, b2);
        EXPECT_EQ(c.b1, b1);
        for (const std::complex<double>& pole : DesignPoles(model, alfa))
            EXPECT_EQ(pole, std::complex<double>(-static_cast<double>(alfa), 0));
    }
}

}  // namespace
}  // namespace modalsynth
