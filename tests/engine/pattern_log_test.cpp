// SPDX-License-Identifier: GPL-3.0-or-later
// The pole pattern in the engine's commands: one log line after the
// parameter echo for a pattern other than the binomial one, and the
// coefficients of that pattern.
#include "engine/synthesis_engine.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace modalsynth {
namespace {

const std::string kPlant = "[Data]\nx1=1\nKu=2\npart=1e-2\nu0=10\n[L1P]\na2=1e-2\na1=2e-1\n[Model]\nfactor=10\ntfinite=5\n";

std::vector<std::string> CoefficientLog(const std::string& design)
{
    const test::TempDir dir;
    test::CapturedLog log;
    test::CapturedMessages messages;
    SynthesisEngine engine(dir.Write("p.txt", kPlant + design), log);
    EXPECT_TRUE(engine.CoefficientCommand("8", messages));
    return log.lines;
}

struct PatternLineCase {
    const char* name;
    std::string design;
    std::string line;  // the line after the echo; empty: none
    auto NameParts() const { return std::tuple(name); }
};

class PatternLogLine : public ::testing::TestWithParam<PatternLineCase> {};

TEST_P(PatternLogLine, FollowsTheEchoOnlyForAPatternOtherThanBinomial)
{
    const PatternLineCase& c = GetParam();
    const std::vector<std::string> lines = CoefficientLog(c.design);
    ASSERT_EQ(lines.size(), c.line.empty() ? 5u : 6u);
    EXPECT_EQ(lines[3].rfind("Кратность dt=10", 0), 0u);
    if (!c.line.empty()) {
        EXPECT_EQ(lines[4], c.line);
    }
    EXPECT_EQ(lines.back().rfind("Для степени устойчивости alfa=8.00000 Ke=", 0), 0u) << lines.back();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatternLogLine,
    ::testing::Values(
        PatternLineCase{"absent", "", ""}, PatternLineCase{"binomial", "[Design]\nform=binomial\n", ""},
        PatternLineCase{"unknown_falls_back", "[Design]\nform=xyz\n", ""},
        PatternLineCase{"butterworth", "[Design]\nform=butterworth\n",
                        "Распределение полюсов: Баттерворта (s³ + c2·ω·s² + c1·ω²·s + ω³, c2 = 2.0000, c1 = 2.0000); "
                        "alfa — степень устойчивости"},
        PatternLineCase{"itae", "[Design]\nform=itae\n",
                        "Распределение полюсов: ITAE (s³ + c2·ω·s² + c1·ω²·s + ω³, c2 = 1.7500, c1 = 2.1500); "
                        "alfa — степень устойчивости"},
        PatternLineCase{"bessel", "[Design]\nform=bessel\n",
                        "Распределение полюсов: Бесселя (s³ + c2·ω·s² + c1·ω²·s + ω³, c2 = 2.4329, c1 = 2.4662); "
                        "alfa — степень устойчивости"},
        PatternLineCase{"custom", "[Design]\nform=custom\nc2=2.5\nc1=1.5\n",
                        "Распределение полюсов: пользовательское (s³ + c2·ω·s² + c1·ω²·s + ω³, c2 = 2.5000, "
                        "c1 = 1.5000); alfa — степень устойчивости"}),
    test::ReadableCaseName());

// Butterworth's roots for w = 1 are -1 and -0.5 ± j·0.866; its slowest decay
// is 0.5, so alfa = 8 gives w = 16 and Ke = a2 w^3 / Ku, b2 = 2/w^2 - a1/(Ku Ke),
// b1 = 2/w - 1/(Ku Ke).
TEST(PatternCoefficientCommand, PrintsTheButterworthCoefficients)
{
    const std::vector<std::string> lines = CoefficientLog("[Design]\nform=butterworth\n");
    double alfa = 0, ke = 0, b2 = 0, b1 = 0;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "Для степени устойчивости alfa=%lf Ke=%lf b2=%lf b1=%lf", &alfa, &ke,
                          &b2, &b1),
              4);
    const double w = 16, kk = 0.01 * w * w * w;
    EXPECT_NEAR(ke, kk / 2, 5e-6);
    EXPECT_NEAR(b2, 2 / (w * w) - 0.2 / kk, 5e-6);
    EXPECT_NEAR(b1, 2 / w - 1 / kk, 5e-6);
}

}  // namespace
}  // namespace modalsynth
