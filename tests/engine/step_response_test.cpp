// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/coefficients.h"
#include "model/exceptions.h"
#include "model/step_response.h"

#include <gtest/gtest.h>

namespace modalsynth {
namespace {

// A unit plant set directly, no file involved; each run computes the
// coefficients of its degree of stability first, as the engine's runs do.
class StepResponse : public ::testing::Test {
protected:
    StepResponse()
    {
        model.x1 = 1;
        model.Ku = 1;
        model.a2 = 1;
        model.a1 = 1;
        model.part = 0.01f;
        model.factor = 10;
        model.dt = 0.001f;
        model.tfinite = 1;
    }

    bool SimulateResponse(float degree, ResponseResult& result)
    {
        ComputeCoefficientsInto(model, degree, coefficients);
        return RunStepResponse(model, coefficients, result);
    }

    // Simulated time after n passes: t accumulated in 32 bits from 0.
    static float TimeAfterPasses(float dt, int passes)
    {
        float t = 0;
        for (int i = 0; i < passes; ++i)
            t = static_cast<float>(static_cast<long double>(dt) + t);
        return t;
    }
    // How many passes the loop makes until t reaches tfinite.
    static int PassesUntil(float dt, float tfinite)
    {
        int passes = 0;
        for (float t = 0; t < tfinite; t = static_cast<float>(static_cast<long double>(dt) + t))
            ++passes;
        return passes;
    }

    ModelParameters model;
    Coefficients coefficients;
    static constexpr ResponseResult kUntouched{-7.0f, -9.0f};
};

TEST_F(StepResponse, PassCountFollowsThe32BitTime)
{
    EXPECT_EQ(PassesUntil(0.01f, 10), 1000);  // exact arithmetic would make 1001
    EXPECT_EQ(PassesUntil(0.01f, 1), 101);

    // A control too weak to move the plant in 32 bits keeps y at 0, so E grows
    // by dt every pass exactly as t does, and e tells how many passes ran.
    model.a2 = 1e8f;
    model.a1 = 0;
    model.dt = 0.01f;
    // (E stays at most 10 only while t does, so tfinite stays below 10 here.)
    for (const auto& [tfinite, passes] : {std::pair{1.0f, 101}, std::pair{9.0f, PassesUntil(0.01f, 9)}}) {
        model.tfinite = tfinite;
        ResponseResult result = kUntouched;
        ASSERT_TRUE(SimulateResponse(1e-15f, result));
        EXPECT_EQ(result.e, TimeAfterPasses(0.01f, passes)) << tfinite;
        EXPECT_EQ(result.umax, coefficients.Ke);
    }
}

TEST_F(StepResponse, FirstPassesFeedTheControlThroughThePlantChain)
{
    model.dt = 0.1f;  // large enough for y's first move to show in E
    ResponseResult result = kUntouched;

    // One pass: u = Ke, and E = dt since y is still 0.
    model.tfinite = model.dt;
    ASSERT_TRUE(SimulateResponse(2, result));
    EXPECT_EQ(coefficients.Ke, 8.0f);
    EXPECT_EQ(result.umax, 8.0f);
    EXPECT_EQ(result.e, model.dt);

    // y stays 0 through three passes and moves in the fourth.
    model.tfinite = TimeAfterPasses(model.dt, 3);
    ASSERT_TRUE(SimulateResponse(2, result));
    EXPECT_EQ(result.e, TimeAfterPasses(model.dt, 3));
    model.tfinite = TimeAfterPasses(model.dt, 4);
    ASSERT_TRUE(SimulateResponse(2, result));
    EXPECT_LT(result.e, TimeAfterPasses(model.dt, 4));
    EXPECT_GE(result.umax, coefficients.Ke);
}

TEST_F(StepResponse, NoPassWhenTfiniteIsNotPositive)
{
    for (float tfinite : {0.0f, -5.0f}) {
        model.tfinite = tfinite;
        ResponseResult result = kUntouched;
        ASSERT_TRUE(SimulateResponse(2, result));
        EXPECT_EQ(result.e, 0.0f);
        EXPECT_EQ(result.umax, 0.0f);
        EXPECT_EQ(coefficients.Ke, 8.0f);
        EXPECT_EQ(coefficients.b2, 0.625f);
        EXPECT_EQ(coefficients.b1, 1.375f);
    }
}

TEST_F(StepResponse, FailedRunLeavesTheRecordUntouched)
{
    model.dt = 20;  // the first pass makes E = 20
    ResponseResult result = kUntouched;
    EXPECT_FALSE(SimulateResponse(2, result));
    EXPECT_EQ(result.e, kUntouched.e);
    EXPECT_EQ(result.umax, kUntouched.umax);
    EXPECT_EQ(coefficients.Ke, 8.0f);  // the coefficients are those of the run's alfa
}

TEST_F(StepResponse, BoundAppliesToTheIntegralNotToTheScaledError)
{
    // A slow loop: y hardly moves, so E grows by about dt per pass.
    model.x1 = 0.1f;
    model.dt = 0.01f;
    model.tfinite = 9;
    ResponseResult result = kUntouched;
    ASSERT_TRUE(SimulateResponse(0.1f, result));
    EXPECT_GT(result.e, 0.8f);
    EXPECT_LT(result.e, 1.0f);
    model.tfinite = 20;  // E passes 10 although e would be about 1
    EXPECT_FALSE(SimulateResponse(0.1f, result));
}

TEST_F(StepResponse, UmaxIsTheLargestSignedValue)
{
    // A negative alfa makes Ke negative: u stays below 0 for the first passes,
    // and umax keeps its start value 0 rather than the magnitude of u.
    model.tfinite = TimeAfterPasses(model.dt, 3);
    ResponseResult result = kUntouched;
    ASSERT_TRUE(SimulateResponse(-1, result));
    EXPECT_EQ(coefficients.Ke, -1.0f);
    EXPECT_EQ(result.umax, 0.0f);
}

TEST_F(StepResponse, FaultsLeaveTheRunWithoutARecord)
{
    ResponseResult result = kUntouched;
    model.part = 0;  // step 5 of the first pass divides 0 by 0
    EXPECT_THROW(SimulateResponse(2, result), EInvalidOp);
    EXPECT_EQ(result.e, kUntouched.e);

    model.part = 0.01f;
    model.dt = 0;  // step 8 of the first pass divides 0 by 0
    EXPECT_THROW(SimulateResponse(2, result), EInvalidOp);

    model.dt = 0.001f;
    model.Ku = 0;  // the coefficients fault before the first pass
    EXPECT_THROW(SimulateResponse(2, result), EZeroDivide);
    EXPECT_EQ(result.e, kUntouched.e);
}

TEST_F(StepResponse, StateBeyondFloatOverflows)
{
    // A huge gain drives the second derivative beyond the float range.
    model.a2 = 1e-30f;
    ResponseResult result = kUntouched;
    EXPECT_THROW(SimulateResponse(1e12f, result), EOverflow);
}

TEST_F(StepResponse, TimeThatDoesNotAdvanceEndsTheRunWithAnError)
{
    ResponseResult result = kUntouched;
    model.dt = -0.001f;  // a negative factor gives a negative step
    try {
        SimulateResponse(2, result);
        FAIL() << "no error raised";
    } catch (const Exception& error) {
        EXPECT_EQ(error.what(), kStalledTimeMessage);
    }

    // A step so small that t stops growing long before tfinite, while the
    // slow plant keeps E below 10: without the check this would never end.
    model.a2 = 1e8f;
    model.a1 = 0;
    model.dt = 1e-9f;
    model.tfinite = 10;
    EXPECT_THROW(SimulateResponse(1e-15f, result), Exception);
    EXPECT_EQ(result.e, kUntouched.e);
}

}  // namespace
}  // namespace modalsynth
