// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/exceptions.h"
#include "engine/synthesis_engine.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace modalsynth {
namespace {

// Runs the engine's coefficient command on small parameter files and checks the printed line, the
// messages and the stored coefficients. UseFile must come before any command, because it builds
// the engine. A command reads the file again, logs a four-line echo and adds one result line when
// it succeeds. Text that is not a number ends in a message and an arithmetic fault in an
// exception; either way the log stops after the echo.
const std::string kUnitPlant = "[Data]\nKu=1\n[L1P]\na2=1\na1=1\n";

class CoefficientCommand : public ::testing::Test {
protected:
    void UseFile(const std::string& content)
    {
        engine = std::make_unique<SynthesisEngine>(dir.Write("modalsynth.txt", content), log);
    }
    // The lines after the four lines of the parameter echo.
    std::vector<std::string> ResultLines() const
    {
        return {log.lines.begin() + std::min<std::size_t>(4, log.lines.size()), log.lines.end()};
    }

    // Members are destroyed in reverse order, so the engine goes before the log it writes to.
    test::TempDir dir;
    test::CapturedLog log;
    test::CapturedMessages messages;
    std::unique_ptr<SynthesisEngine> engine;
};

struct TypedCase {
    const char* typed;
    const char* line;
    auto NameParts() const { return std::tuple(typed); }
};

class TypedAlfa : public CoefficientCommand, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedAlfa, PrintsTheCoefficientsAfterTheEcho)
{
    UseFile(kUnitPlant);
    engine->CoefficientCommand(GetParam().typed, messages);
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_EQ(log.lines.size(), 5u);
    EXPECT_EQ(log.lines[4], GetParam().line);
}

// With Ku, a2 and a1 all 1, Ke = alfa^3, b2 = 3/alfa^2 - 1/Ke and b1 = 3/alfa - 1/Ke. For 2 that
// is 8, 0.75 - 0.125 = 0.625 and 1.5 - 0.125 = 1.375; for -1 it is -1, 3 + 1 = 4 and -3 + 1 = -2.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedAlfa,
    ::testing::Values(
        TypedCase{"2", "Для степени устойчивости alfa=2.00000 Ke=8.00000 b2=0.62500 b1=1.37500"},
        TypedCase{"-1", "Для степени устойчивости alfa=-1.00000 Ke=-1.00000 b2=4.00000 b1=-2.00000"},
        TypedCase{"  +2e0 ", "Для степени устойчивости alfa=2.00000 Ke=8.00000 b2=0.62500 b1=1.37500"}),
    test::ReadableCaseName());

TEST_F(CoefficientCommand, ShippedExampleAtTen)
{
    UseFile(test::kExampleFile);
    engine->CoefficientCommand("10", messages);
    // Ku*Ke = 0.01 * 1000 = 10, so Ke = 5, b2 = 0.03 - 0.2/10 = 0.01 and b1 = 0.3 - 1/10 = 0.2.
    EXPECT_EQ(log.lines.back(), "Для степени устойчивости alfa=10.00000 Ke=5.00000 b2=0.01000 b1=0.20000");
}

TEST_F(CoefficientCommand, TextThatIsNotANumberShowsTheMessageOnly)
{
    UseFile(kUnitPlant);
    engine->CoefficientCommand("2", messages);
    const float alfa = engine->alfa, Ke = engine->Controller().Ke, b2 = engine->Controller().b2, b1 = engine->Controller().b1;
    for (const char* typed : {"", "   ", "2,5", "abc", "1e5000", "0x10"}) {
        log.lines.clear();
        messages.messages.clear();
        engine->CoefficientCommand(typed, messages);
        EXPECT_EQ(messages.messages, std::vector<std::string>{kNeedAlfaMessage}) << typed;
        EXPECT_EQ(log.lines.size(), 4u) << typed;  // the echo and nothing after it
    }
    EXPECT_EQ(engine->alfa, alfa);
    EXPECT_EQ(engine->Controller().Ke, Ke);
    EXPECT_EQ(engine->Controller().b2, b2);
    EXPECT_EQ(engine->Controller().b1, b1);
}

TEST_F(CoefficientCommand, CommaLocaleTakesCommasOnly)
{
    MODALSYNTH_SKIP_WITHOUT_LOCALE(test::kCommaLocale);
    test::ScopedNumericLocale comma(test::kCommaLocale);
    UseFile("[Data]\nKu=1\n[L1P]\na2=1\na1=1\n");
    engine->CoefficientCommand(" 2,5 ", messages);
    EXPECT_EQ(engine->alfa, 2.5f);
    engine->CoefficientCommand("2,5e-1", messages);
    EXPECT_EQ(engine->alfa, 0.25f);
    EXPECT_TRUE(messages.messages.empty());
    // Neither text is a number under this locale: each adds one message, and alfa keeps the 0.25
    // of the last good command.
    engine->CoefficientCommand("2.5", messages);
    engine->CoefficientCommand("2,5x", messages);
    EXPECT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(engine->alfa, 0.25f);
}

TEST_F(CoefficientCommand, ZeroAlfaFaultsAfterStoringKe)
{
    UseFile(kUnitPlant);
    engine->CoefficientCommand("2", messages);
    log.lines.clear();
    EXPECT_THROW(engine->CoefficientCommand("0", messages), EZeroDivide);
    EXPECT_EQ(log.lines.size(), 4u);
    // Ke = 0 is stored before the next formula divides by zero, so b2 and b1 still hold the
    // results for 2.
    EXPECT_EQ(engine->Controller().Ke, 0.0f);
    EXPECT_EQ(engine->Controller().b2, 0.625f);
    EXPECT_EQ(engine->Controller().b1, 1.375f);
    EXPECT_EQ(engine->alfa, 0.0f);
    // A value that rounds to 0 in 32 bits faults the same way.
    EXPECT_THROW(engine->CoefficientCommand("1e-50", messages), EZeroDivide);
}

TEST_F(CoefficientCommand, TypedValueBeyondFloatOverflowsInsteadOfTheMessage)
{
    UseFile(kUnitPlant);
    log.lines.clear();
    // 1e39 parses as a number but exceeds the largest float, about 3.4e38, so it faults; 1e5000
    // gets the message instead.
    EXPECT_THROW(engine->CoefficientCommand("1e39", messages), EOverflow);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(log.lines.size(), 4u);
}

struct PlantFaultCase {
    const char* file;
    const char* typed;
    const char* message;
    auto NameParts() const { return std::tuple(message, "alfa", typed); }
};

class PlantFault : public CoefficientCommand, public ::testing::WithParamInterface<PlantFaultCase> {};

TEST_P(PlantFault, RaisesTheFirstFaultOfTheFormulas)
{
    UseFile(GetParam().file);
    try {
        engine->CoefficientCommand(GetParam().typed, messages);
        FAIL() << "no fault raised";
    } catch (const Exception& fault) {
        EXPECT_STREQ(fault.what(), GetParam().message);
    }
    EXPECT_EQ(log.lines.size(), 4u);
}

// Ke is computed first, then b2, then b1, and the first fault wins. Ku=0 makes Ke 8/0, or 0/0 when
// a2 is 0 too. With a2=0 alone Ke is 0, and b2 divides a1 by it: 1/0 or 0/0. For a2=1e30, alfa 1e4
// gives Ke = 1e42, while 1e-20 leaves Ke at 1e-30 but makes 3/alfa^2 = 3e40, both beyond a float.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlantFault,
    ::testing::Values(
        PlantFaultCase{"[Data]\nKu=0\n[L1P]\na2=1\n", "2", "Floating point division by zero"},
        PlantFaultCase{"[Data]\nKu=0\n[L1P]\na2=0\n", "2", "Invalid floating point operation"},
        PlantFaultCase{"[Data]\nKu=1\n[L1P]\na2=0\na1=1\n", "2", "Floating point division by zero"},
        PlantFaultCase{"[Data]\nKu=1\n[L1P]\na2=0\na1=0\n", "2", "Invalid floating point operation"},
        PlantFaultCase{"[Data]\nKu=1\n[L1P]\na2=1e30\na1=1\n", "1e4", "Floating point overflow"},
        PlantFaultCase{"[Data]\nKu=1\n[L1P]\na2=1e30\na1=1\n", "1e-20", "Floating point overflow"}),
    test::ReadableCaseName());

TEST_F(CoefficientCommand, RunsAgainWithTheFileAsItIsThen)
{
    UseFile(kUnitPlant);
    engine->CoefficientCommand("2", messages);
    engine->CoefficientCommand("2", messages);
    ASSERT_EQ(log.lines.size(), 10u);
    EXPECT_EQ(log.lines[4], log.lines[9]);
    // Ku=2 halves Ke to 4, but Ku*Ke stays 8, so b2 and b1 do not change.
    dir.Write("modalsynth.txt", "[Data]\nKu=2\n[L1P]\na2=1\na1=1\n");
    engine->CoefficientCommand("2", messages);
    EXPECT_EQ(log.lines.back(), "Для степени устойчивости alfa=2.00000 Ke=4.00000 b2=0.62500 b1=1.37500");
}

}  // namespace
}  // namespace modalsynth
