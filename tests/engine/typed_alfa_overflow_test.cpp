// SPDX-License-Identifier: GPL-3.0-or-later
// A typed alfa beyond the float range overflows where it is stored, so the
// engine keeps the alfa and the coefficients of the command before.
#include "model/exceptions.h"
#include "engine/synthesis_engine.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace modalsynth {
namespace {

TEST(TypedAlfaBeyondFloat, LeavesAlfaAndTheCoefficientsAsTheyWere)
{
    test::TempDir dir;
    test::CapturedLog log;
    test::CapturedMessages messages;
    SynthesisEngine engine(dir.Write("modalsynth.txt", "[Data]\nKu=1\n[L1P]\na2=1\na1=1\n"), log);
    ASSERT_TRUE(engine.CoefficientCommand("2", messages));
    for (const char* typed : {"1e39", "-1e39"}) {
        EXPECT_THROW(engine.CoefficientCommand(typed, messages), EOverflow) << typed;
        EXPECT_EQ(engine.alfa, 2.0f) << typed;
        EXPECT_EQ(engine.Controller().Ke, 8.0f) << typed;
        EXPECT_EQ(engine.Controller().b2, 0.625f) << typed;
    }
}

}  // namespace
}  // namespace modalsynth
