#include "exceptions.h"
#include "step_response.h"
#include "synthesis_engine.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace modalsynth {
namespace {

// The engine with a unit plant set directly, no file involved.
class StepResponse : public ::testing::Test {
protected:
    StepResponse() : engine("/nonexistent/modalsynth.txt", log)
    {
        engine.x1 = 1;
        engine.Ku = 1;
        engine.a2 = 1;
        engine.a1 = 1;
        engine.part = 0.01f;
        engine.factor = 10;
        engine.dt = 0.001f;
        engine.tfinite = 1;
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

    test::CapturedLog log;
    SynthesisEngine engine;
    static constexpr ResponseResult kUntouched{-7.0f, -9.0f};
};

TEST_F(StepResponse, PassCountFollowsThe32BitTime)
{
    EXPECT_EQ(PassesUntil(0.01f, 10), 1000);  // exact arithmetic would make 1001
    EXPECT_EQ(PassesUntil(0.01f, 1), 101);

    // A control too weak to move the plant in 32 bits keeps y at 0, so E grows
    // by dt every pass exactly as t does, and e tells how many passes ran.
    engine.a2 = 1e8f;
    engine.a1 = 0;
    engine.dt = 0.01f;
    // (E stays at most 10 only while t does, so tfinite stays below 10 here.)
    for (const auto& [tfinite, passes] : {std::pair{1.0f, 101}, std::pair{9.0f, PassesUntil(0.01f, 9)}}) {
        engine.tfinite = tfinite;
        ResponseResult result = kUntouched;
        ASSERT_TRUE(engine.SimulateResponse(1e-15f, result));
        EXPECT_EQ(result.e, TimeAfterPasses(0.01f, passes)) << tfinite;
        EXPECT_EQ(result.umax, engine.Ke);
    }
}

TEST_F(StepResponse, FirstPassesFeedTheControlThroughThePlantChain)
{
    engine.dt = 0.1f;  // large enough for y's first move to show in E
    ResponseResult result = kUntouched;

    // One pass: u = Ke, and E = dt since y is still 0.
    engine.tfinite = engine.dt;
    ASSERT_TRUE(engine.SimulateResponse(2, result));
    EXPECT_EQ(engine.Ke, 8.0f);
    EXPECT_EQ(result.umax, 8.0f);
    EXPECT_EQ(result.e, engine.dt);

    // y stays 0 through three passes and moves in the fourth.
    engine.tfinite = TimeAfterPasses(engine.dt, 3);
    ASSERT_TRUE(engine.SimulateResponse(2, result));
    EXPECT_EQ(result.e, TimeAfterPasses(engine.dt, 3));
    engine.tfinite = TimeAfterPasses(engine.dt, 4);
    ASSERT_TRUE(engine.SimulateResponse(2, result));
    EXPECT_LT(result.e, TimeAfterPasses(engine.dt, 4));
    EXPECT_GE(result.umax, engine.Ke);
}

TEST_F(StepResponse, NoPassWhenTfiniteIsNotPositive)
{
    for (float tfinite : {0.0f, -5.0f}) {
        engine.tfinite = tfinite;
        ResponseResult result = kUntouched;
        ASSERT_TRUE(engine.SimulateResponse(2, result));
        EXPECT_EQ(result.e, 0.0f);
        EXPECT_EQ(result.umax, 0.0f);
        EXPECT_EQ(engine.Ke, 8.0f);
        EXPECT_EQ(engine.b2, 0.625f);
        EXPECT_EQ(engine.b1, 1.375f);
    }
}

TEST_F(StepResponse, FailedRunLeavesTheRecordUntouched)
{
    engine.dt = 20;  // the first pass makes E = 20
    ResponseResult result = kUntouched;
    EXPECT_FALSE(engine.SimulateResponse(2, result));
    EXPECT_EQ(result.e, kUntouched.e);
    EXPECT_EQ(result.umax, kUntouched.umax);
    EXPECT_EQ(engine.Ke, 8.0f);  // the coefficients are those of the run's alfa
}

TEST_F(StepResponse, BoundAppliesToTheIntegralNotToTheScaledError)
{
    // A slow loop: y hardly moves, so E grows by about dt per pass.
    engine.x1 = 0.1f;
    engine.dt = 0.01f;
    engine.tfinite = 9;
    ResponseResult result = kUntouched;
    ASSERT_TRUE(engine.SimulateResponse(0.1f, result));
    EXPECT_GT(result.e, 0.8f);
    EXPECT_LT(result.e, 1.0f);
    engine.tfinite = 20;  // E passes 10 although e would be about 1
    EXPECT_FALSE(engine.SimulateResponse(0.1f, result));
}

TEST_F(StepResponse, UmaxIsTheLargestSignedValue)
{
    // A negative alfa makes Ke negative: u stays below 0 for the first passes,
    // and umax keeps its start value 0 rather than the magnitude of u.
    engine.tfinite = TimeAfterPasses(engine.dt, 3);
    ResponseResult result = kUntouched;
    ASSERT_TRUE(engine.SimulateResponse(-1, result));
    EXPECT_EQ(engine.Ke, -1.0f);
    EXPECT_EQ(result.umax, 0.0f);
}

TEST_F(StepResponse, FaultsLeaveTheRunWithoutARecord)
{
    ResponseResult result = kUntouched;
    engine.part = 0;  // step 5 of the first pass divides 0 by 0
    EXPECT_THROW(engine.SimulateResponse(2, result), EInvalidOp);
    EXPECT_EQ(result.e, kUntouched.e);

    engine.part = 0.01f;
    engine.dt = 0;  // step 8 of the first pass divides 0 by 0
    EXPECT_THROW(engine.SimulateResponse(2, result), EInvalidOp);

    engine.dt = 0.001f;
    engine.Ku = 0;  // the coefficients fault before the first pass
    EXPECT_THROW(engine.SimulateResponse(2, result), EZeroDivide);
    EXPECT_EQ(result.e, kUntouched.e);
}

TEST_F(StepResponse, StateBeyondFloatOverflows)
{
    // A huge gain drives the second derivative beyond the float range.
    engine.a2 = 1e-30f;
    ResponseResult result = kUntouched;
    EXPECT_THROW(engine.SimulateResponse(1e12f, result), EOverflow);
}

TEST_F(StepResponse, TimeThatDoesNotAdvanceEndsTheRunWithAnError)
{
    ResponseResult result = kUntouched;
    engine.dt = -0.001f;  // a negative factor gives a negative step
    try {
        engine.SimulateResponse(2, result);
        FAIL() << "no error raised";
    } catch (const Exception& error) {
        EXPECT_EQ(error.what(), kStalledTimeMessage);
    }

    // A step so small that t stops growing long before tfinite, while the
    // slow plant keeps E below 10: without the check this would never end.
    engine.a2 = 1e8f;
    engine.a1 = 0;
    engine.dt = 1e-9f;
    engine.tfinite = 10;
    EXPECT_THROW(engine.SimulateResponse(1e-15f, result), Exception);
    EXPECT_EQ(result.e, kUntouched.e);
}

}  // namespace
}  // namespace modalsynth
