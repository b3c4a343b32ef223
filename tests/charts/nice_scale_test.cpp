// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/alfa_text.h"
#include "charts/nice_scale.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The steps a reader expects, worked out by hand for each span.
struct StepCase {
    // The least step allowed, usually a span divided by the number of intervals wanted.
    double rough;
    // The smallest of 1, 2, 2.5 and 5 times a power of ten that is not below rough.
    double step;
    // Digits needed to print multiples of the step without rounding: 0.25 needs two and 2.5 one,
    // while 5 needs none.
    int decimals;
};

class NiceStepCase : public ::testing::TestWithParam<StepCase> {};

TEST_P(NiceStepCase, IsTheSmallestNiceStepNotBelowTheRoughOne)
{
    const NiceStep tick = NiceStepAtLeast(GetParam().rough);
    EXPECT_DOUBLE_EQ(tick.step, GetParam().step);
    EXPECT_EQ(tick.decimals, GetParam().decimals);
}

// A value that is already nice must map to itself (0.25), and one just above it to the next step
// (0.26 gives 0.5). The 7 that becomes 10 and the 0.6 that becomes 1 cross into the next power of
// ten.
INSTANTIATE_TEST_SUITE_P(Steps, NiceStepCase,
                         ::testing::Values(StepCase{0.2, 0.2, 1}, StepCase{0.21, 0.25, 2}, StepCase{0.25, 0.25, 2},
                                           StepCase{0.26, 0.5, 1}, StepCase{0.6, 1, 0}, StepCase{1, 1, 0},
                                           StepCase{1.5, 2, 0}, StepCase{2.2, 2.5, 1}, StepCase{3, 5, 0},
                                           StepCase{7, 10, 0}, StepCase{22, 25, 0}, StepCase{0.001, 0.001, 3},
                                           StepCase{0.0011, 0.002, 3}, StepCase{0.0024, 0.0025, 4},
                                           StepCase{300, 500, 0}));

TEST(NiceScale, FiveSecondsOfTimeTickEverySecond)
{
    // The default limit is used: 5 / 8 = 0.625, and the next nice step is 1.
    const NiceScale scale = NiceScaleCovering(0, 5);
    EXPECT_EQ(scale.low, 0);
    EXPECT_EQ(scale.high, 5);
    EXPECT_EQ(scale.tick.step, 1);
}

TEST(NiceScale, QuarterStepsPrintTwoDecimalsNeverRoundedAway)
{
    // 0..1.75: 1.75 / 8 = 0.219 → step 0.25; ticks at 1.25 read "1.25", not "1.3".
    const NiceScale scale = NiceScaleCovering(0, 1.75);
    // An assertion that stops the test, since the labels below mean nothing with another step.
    ASSERT_EQ(scale.tick.step, 0.25);
    QStringList labels;
    for (double value : TickValues(scale.low, scale.high, scale.tick.step))
        labels << TickLabel(value, scale.tick.decimals);
    EXPECT_EQ(labels.join(' '), QStringLiteral("0.00 0.25 0.50 0.75 1.00 1.25 1.50 1.75"));
}

TEST(NiceScale, RangeIsWidenedToMultiplesOfTheStep)
{
    // 2.71 / 8 = 0.339 gives the step 0.5. Then -0.37 goes down to -0.5 and 2.34 up to 2.5.
    const NiceScale scale = NiceScaleCovering(-0.37, 2.34);  // span 2.71 / 8 → 0.5
    EXPECT_DOUBLE_EQ(scale.tick.step, 0.5);
    EXPECT_DOUBLE_EQ(scale.low, -0.5);
    EXPECT_DOUBLE_EQ(scale.high, 2.5);
}

TEST(NiceScale, NeverMoreIntervalsThanAsked)
{
    // Widening outwards can add an interval: 0.5 to 6.5 at step 1 becomes 0 to 7, seven intervals
    // where six were asked for. The loops try many offsets and spans to catch such cases.
    for (double low = -3.1; low < 3; low += 0.37)
        for (double span = 0.013; span < 1000; span *= 1.7) {
            const NiceScale scale = NiceScaleCovering(low, low + span, 6);
            // The quotient of two doubles may miss a whole number slightly, so it is rounded
            // before it is compared.
            const double intervals = std::round((scale.high - scale.low) / scale.tick.step);
            EXPECT_LE(intervals, 6) << low << " " << span;
            EXPECT_LE(scale.low, low);
            EXPECT_GE(scale.high, low + span);
        }
}

TEST(NiceScale, DegenerateAndNonFiniteRanges)
{
    // A range of zero width has no step of its own, so it must be widened by at least 1 on each
    // side.
    const NiceScale point = NiceScaleCovering(10, 10);
    EXPECT_LE(point.low, 9);
    EXPECT_GE(point.high, 11);
    // With NaN as an end the result falls back to 0 to 1, whatever the other end is.
    const NiceScale nothing = NiceScaleCovering(NAN, 1);
    EXPECT_EQ(nothing.low, 0);
    EXPECT_EQ(nothing.high, 1);
}

TEST(NiceScale, TickValuesAreExactMultiples)
{
    const std::vector<double> ticks = TickValues(-0.3, 0.3, 0.1);
    ASSERT_EQ(ticks.size(), 7u);
    // Compared exactly on purpose: adding 0.1 three times to -0.3 leaves about 2.8e-17 in doubles,
    // so ticks must not be made by repeated addition.
    EXPECT_EQ(ticks[3], 0.0);
    EXPECT_EQ(TickLabel(ticks[0], 1), QStringLiteral("-0.3"));
    EXPECT_EQ(TickLabel(ticks[3], 1), QStringLiteral("0.0"));
}

TEST(TickLabel, ZeroCarriesNoMinusSign)
{
    EXPECT_EQ(TickLabel(-1e-17, 2), QStringLiteral("0.00"));
    EXPECT_EQ(TickLabel(-0.0, 0), QStringLiteral("0"));
    // The sign depends on the rounded text, not on the value: -0.004 prints as zero with two
    // decimals, while -0.01 keeps its minus.
    EXPECT_EQ(TickLabel(-0.004, 2), QStringLiteral("0.00"));
    EXPECT_EQ(TickLabel(-0.01, 2), QStringLiteral("-0.01"));
    EXPECT_EQ(TickLabel(-10, 2), QStringLiteral("-10.00"));
}

TEST(AlfaText, ShortestTextThatReadsBackToTheSameFloat)
{
    EXPECT_EQ(AlfaText(8.25f), QStringLiteral("8.25"));
    EXPECT_EQ(AlfaText(8.25f, ","), QStringLiteral("8,25"));
    EXPECT_EQ(AlfaText(0.1f), QStringLiteral("0.1"));
    // 12.008 accumulated in 32 bits is 12.008000373840332 in double.
    EXPECT_EQ(AlfaText(static_cast<float>(12.008000373840332)), QStringLiteral("12.008"));
    // The values run from tiny to nearly the greatest float, and each must read back bit for bit.
    // The temporary made by toLatin1 lives until the whole expression ends, so the pointer stays
    // valid for strtof.
    for (float alfa : {0.1f, 8.25f, 12.008f, 1e-7f, 3.4e38f, 123456.79f})
        EXPECT_EQ(std::strtof(AlfaText(alfa).toLatin1().constData(), nullptr), alfa);
}

TEST(AlfaText, PictureNameHoldsTheAlfa)
{
    EXPECT_EQ(ResponsePictureName(8.25f, QStringLiteral("png")), QStringLiteral("response-alfa8.25.png"));
    // A whole alfa gets no decimal point, so the only dot in the name is the one before the
    // suffix.
    EXPECT_EQ(ResponsePictureName(13, QStringLiteral("svg")), QStringLiteral("response-alfa13.svg"));
}

}  // namespace
