// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/exceptions.h"
#include "params/parameter_file.h"
#include "engine/synthesis_engine.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace modalsynth {
namespace {

using Lines = std::vector<std::string>;

// Loads parameter files through the engine and checks the stored values, the four-line echo and
// the faults. Load writes the text, builds a new engine on that file and reads it; the log belongs
// to the fixture and keeps growing over several loads. A missing or unreadable value silently
// takes its default, whereas an overflow or a zero factor throws before anything is logged. The
// last test covers the path of the parameter file itself.
const std::string kEchoHead = "Расчет будет выполнен для следующих исходных данных:";
const std::string kIntegrationHead = "Параметры интегрирования:";

class ParameterLoad : public ::testing::Test {
protected:
    // Loads `content` as the parameter file; a null content means no file.
    void Load(const char* content)
    {
        // Null only skips the writing. The directory lasts for the whole test, so after an earlier
        // Load with text the old file would still be found.
        const auto file = content ? dir.Write("modalsynth.txt", content) : dir.Path() / "modalsynth.txt";
        engine = std::make_unique<SynthesisEngine>(file, log);
        engine->LoadParameters();
    }

    test::TempDir dir;
    test::CapturedLog log;
    std::unique_ptr<SynthesisEngine> engine;
};

TEST_F(ParameterLoad, MissingFileGivesTheDefaultsSilently)
{
    Load(nullptr);
    // dt is not read from the file but derived as part / factor, here 0.1 / 10 = 0.01.
    EXPECT_EQ(log.lines, (Lines{kEchoHead,
                                "x1=0.100 f0=0.100 Ku=0.100 Kf=0.100 part=0.100 u0=0.100 a2=0.100 a1=0.100",
                                kIntegrationHead, "Кратность dt=10 dt=0.0100 сек tfinite=10.00 сек"}));
    EXPECT_EQ(engine->Parameters().alfa1, 0.1f);
    EXPECT_EQ(engine->Parameters().alfastep, 0.1f);
    EXPECT_EQ(engine->Parameters().factor, 10);
    EXPECT_EQ(engine->Parameters().tfinite, 10.0f);
    EXPECT_EQ(engine->Parameters().dt, 0.01f);
}

TEST_F(ParameterLoad, ExampleFileIsReadAndEchoed)
{
    Load(test::kExampleFile.c_str());
    EXPECT_EQ(log.lines, (Lines{kEchoHead,
                                "x1=1.000 f0=0.500 Ku=2.000 Kf=1.000 part=0.010 u0=10.000 a2=0.010 a1=0.200",
                                kIntegrationHead, "Кратность dt=10 dt=0.0010 сек tfinite=5.00 сек"}));
    EXPECT_EQ(engine->Parameters().alfa1, 5.0f);
    EXPECT_EQ(engine->Parameters().alfa2, 15.0f);
    EXPECT_EQ(engine->Parameters().alfastep, 0.5f);
    // The division runs in extended precision and is rounded to a float once. Since 0.01f is
    // slightly below 0.01, the result is the float just below 0.001f, and a comparison with 0.001f
    // would fail although the echo prints 0.0010.
    EXPECT_EQ(engine->Parameters().dt, static_cast<float>(static_cast<long double>(0.01f) / 10));
    EXPECT_EQ(static_cast<double>(engine->Parameters().dt), 0.0009999999310821295);
}

TEST_F(ParameterLoad, CommaLocaleReadsOnlyCommaReals)
{
    MODALSYNTH_SKIP_WITHOUT_LOCALE(test::kCommaLocale);
    test::ScopedNumericLocale comma(test::kCommaLocale);
    Load(test::kExampleFile.c_str());
    // Reals written with a point are not numbers there and take the default.
    EXPECT_EQ(engine->Parameters().part, 0.1f);
    EXPECT_EQ(engine->Parameters().a2, 0.1f);
    EXPECT_EQ(engine->Parameters().a1, 0.1f);
    EXPECT_EQ(engine->Parameters().f0, 0.1f);
    EXPECT_EQ(engine->Parameters().alfastep, 0.1f);
    // Whole numbers have no separator, so they read the same in both locales.
    EXPECT_EQ(engine->Parameters().x1, 1.0f);
    EXPECT_EQ(engine->Parameters().Ku, 2.0f);
    EXPECT_EQ(engine->Parameters().u0, 10.0f);
    EXPECT_EQ(engine->Parameters().alfa2, 15.0f);
    // The echo still prints points.
    EXPECT_EQ(log.lines[1], "x1=1.000 f0=0.100 Ku=2.000 Kf=1.000 part=0.100 u0=10.000 a2=0.100 a1=0.100");

    log.lines.clear();
    Load("[Data]\npart=0,01\nf0=0,5\n[L1P]\na2=0,01\n[alfa]\nalfastep=0,5\n");
    EXPECT_EQ(engine->Parameters().part, 0.01f);
    EXPECT_EQ(engine->Parameters().f0, 0.5f);
    EXPECT_EQ(engine->Parameters().a2, 0.01f);
    EXPECT_EQ(engine->Parameters().alfastep, 0.5f);
}

struct ValueCase {
    const char* name;
    const char* file;
    // A pointer to member lets one test body check any float parameter; factor is an integer and
    // has its own test.
    float ModelParameters::*field;
    float expected;
};

class ParameterValue : public ParameterLoad, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ParameterValue, ReadsAsTheSyntaxSays)
{
    Load(GetParam().file);
    EXPECT_EQ(engine->Parameters().*(GetParam().field), GetParam().expected);
}

// tfinite is stored as a float but read as an integer, so 2.5 gives the default 10, and 16777217,
// which is 2^24 + 1, rounds to the even neighbour 16777216. Text after the number belongs to the
// value, so "10 ; limit" is not a number. 1e-50 lies below the smallest float and becomes 0, but
// 1e-40 still fits as a denormal. Hexadecimal and inf are refused for reals, while a lone point
// counts as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterValue,
    ::testing::Values(
        ValueCase{"tfinite_real_is_default", "[Model]\ntfinite=2.5\n", &ModelParameters::tfinite, 10.0f},
        ValueCase{"tfinite_integer", "[Model]\ntfinite=7\n", &ModelParameters::tfinite, 7.0f},
        ValueCase{"tfinite_large_rounds", "[Model]\ntfinite=16777217\n", &ModelParameters::tfinite, 16777216.0f},
        ValueCase{"trailing_comment_is_default", "[Data]\nu0=10 ; limit\n", &ModelParameters::u0, 0.1f},
        ValueCase{"case_insensitive", "[DATA]\nKU=2\n", &ModelParameters::Ku, 2.0f},
        ValueCase{"wrong_section", "[Model]\npart=0.01\n", &ModelParameters::part, 0.1f},
        ValueCase{"tiny_becomes_zero", "[Data]\nx1=1e-50\n", &ModelParameters::x1, 0.0f},
        ValueCase{"denormal_kept", "[Data]\nx1=1e-40\n", &ModelParameters::x1, static_cast<float>(1e-40)},
        ValueCase{"negative_step", "[alfa]\nalfastep=-0.5\n", &ModelParameters::alfastep, -0.5f},
        ValueCase{"quoted", "[alfa]\nalfa1=\"3\"\n", &ModelParameters::alfa1, 3.0f},
        ValueCase{"hex_real_is_default", "[alfa]\nalfa1=0x10\n", &ModelParameters::alfa1, 0.1f},
        ValueCase{"inf_is_default", "[alfa]\nalfa1=inf\n", &ModelParameters::alfa1, 0.1f},
        ValueCase{"lone_point_is_zero", "[alfa]\nalfa1=.\n", &ModelParameters::alfa1, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParameterLoad, IntegerForms)
{
    // Hexadecimal is accepted for integers, unlike for reals: 0x14 is 20. A value with a decimal
    // point is not an integer, so 20.0 gives the default 10.
    Load("[Model]\nfactor=0x14\n");
    EXPECT_EQ(engine->Parameters().factor, 20);
    Load("[Model]\nfactor=20.0\n");
    EXPECT_EQ(engine->Parameters().factor, 10);
    Load("[Model]\nfactor=$A\n");
    EXPECT_EQ(engine->Parameters().factor, 10);
}

TEST_F(ParameterLoad, NegativeFactorIsTakenAndEchoed)
{
    Load("[Data]\npart=0.01\n[alfa]\nalfastep=-0.5\n[Model]\nfactor=-10\n");
    EXPECT_EQ(engine->Parameters().factor, -10);
    // Loading puts no limit on the sign: dt = 0.01 / -10 = -0.001. The step response run is what
    // stops on a negative step.
    EXPECT_EQ(log.lines[3], "Кратность dt=-10 dt=-0.0010 сек tfinite=10.00 сек");
}

struct FaultCase {
    const char* name;
    const char* file;
    const char* message;
};

class ParameterFault : public ParameterLoad, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ParameterFault, StopsTheLoadBeforeTheEcho)
{
    try {
        Load(GetParam().file);
        FAIL() << "no fault raised";
    } catch (const Exception& fault) {
        EXPECT_STREQ(fault.what(), GetParam().message);
    }
    // All values are converted and dt is computed before the first line is logged, so a fault
    // leaves no partial echo.
    EXPECT_TRUE(log.lines.empty());
}

// The first two fault in dt = part / factor: the default 0.1 over 0 is a division by zero, 0 over
// 0 an invalid operation. A real too large for a float, or even for a double, raises an overflow
// and does not fall back to the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterFault,
    ::testing::Values(FaultCase{"zero_factor", "[Model]\nfactor=0\n", "Floating point division by zero"},
                      FaultCase{"zero_factor_and_part", "[Data]\npart=0\n[Model]\nfactor=0\n",
                                "Invalid floating point operation"},
                      FaultCase{"float_overflow", "[Data]\nx1=1e39\n", "Floating point overflow"},
                      FaultCase{"negative_overflow", "[L1P]\na1=-1e39\n", "Floating point overflow"},
                      FaultCase{"double_overflow", "[Data]\nx1=1e400\n", "Floating point overflow"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParameterLoad, ReadsTheFileAnewAtEveryLoadAndNeverWritesIt)
{
    Load("[Data]\nx1=1\n");
    EXPECT_EQ(engine->Parameters().x1, 1.0f);
    const std::string changed = "[Data]\nx1=2\n";
    dir.Write("modalsynth.txt", changed);
    engine->LoadParameters();
    EXPECT_EQ(engine->Parameters().x1, 2.0f);
    // The second echo starts at index 4, so index 5 is its line of plant values.
    EXPECT_EQ(log.lines[5], "x1=2.000 f0=0.100 Ku=0.100 Kf=0.100 part=0.100 u0=0.100 a2=0.100 a1=0.100");
    std::ifstream in(dir.Path() / "modalsynth.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), changed);
}

// Engines that share one command's read (the patterns' comparison) take its
// text, never a later version of the file.
TEST_F(ParameterLoad, GivenTextIsTakenInsteadOfTheFile)
{
    Load("[Data]\nx1=1\n");
    // The snapshot has to be taken while the file still says x1=1; the next load then ignores the
    // rewritten file.
    engine->givenText = std::make_shared<const ParameterSnapshot>(ReadParameterSnapshot(dir.Path() / "modalsynth.txt"));
    dir.Write("modalsynth.txt", "[Data]\nx1=2\n");
    engine->LoadParameters();
    EXPECT_EQ(engine->Parameters().x1, 1.0f);
    EXPECT_EQ(log.lines[5], "x1=1.000 f0=0.100 Ku=0.100 Kf=0.100 part=0.100 u0=0.100 a2=0.100 a1=0.100");
}

TEST(ParameterFilePath, ReplacesTheExtensionOfTheExecutable)
{
    // Only what follows the last point of the file name is replaced. A point in a directory name
    // does not count, and a name without an extension gets .txt appended.
    EXPECT_EQ(ParameterFilePath("/opt/tools/tool.exe"), "/opt/tools/tool.txt");
    EXPECT_EQ(ParameterFilePath("/usr/bin/modalsynth"), "/usr/bin/modalsynth.txt");
    EXPECT_EQ(ParameterFilePath("/a.b/tool.x.y"), "/a.b/tool.x.txt");
    // This ties the test to the name of its own binary: renaming the test program breaks it.
    EXPECT_EQ(RunningExecutablePath().filename(), "engine_tests");
}

}  // namespace
}  // namespace modalsynth
