// SPDX-License-Identifier: GPL-3.0-or-later
// The limit u0 is exceeded only by a larger umax: with a unit plant umax is
// Ke = alfa^3, so u0 = 512 is met exactly at alfa = 8 and exceeded at 9.
#include "engine/chart_recorder.h"
#include "tests/model/reference_run.h"
#include "engine/synthesis_engine.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace modalsynth {
namespace {

std::string Fixed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST(SweepLimit, UmaxEqualToU0IsNoViolation)
{
    const reference::Plant unit{1, 1, 0.01f, 1, 1, 10, 2};
    const reference::Run at8 = reference::Simulate(unit, 8), at9 = reference::Simulate(unit, 9);
    ASSERT_TRUE(at8.completed && at9.completed);
    ASSERT_EQ(at8.umax, 512.0f);  // the first pass's u = Ke, never exceeded later
    ASSERT_EQ(at9.umax, 729.0f);

    test::TempDir dir;
    test::CapturedLog log;
    SynthesisEngine engine(dir.Write("modalsynth.txt", "[Data]\nx1=1\nKu=1\npart=0.01\nu0=512\n[L1P]\na2=1\na1=1\n"
                                                       "[alfa]\nalfa1=7\nalfa2=10\nalfastep=1\n"
                                                       "[Model]\nfactor=10\ntfinite=2\n"),
                           log);
    ChartRecorder chart;
    test::CountingPump events;
    engine.SweepCommand(chart, events);

    std::vector<std::string> limitLines;
    for (const std::string& line : log.lines)
        if (line.starts_with("При alfa=") || line.starts_with("Также при alfa="))
            limitLines.push_back(line);
    EXPECT_EQ(limitLines, (std::vector<std::string>{"При alfa=9.000 max(u)=729.000 стал больше чем u0=512.000",
                                                    "Также при alfa=9.000 e=" + Fixed("%.3f", at9.e)}));
    ASSERT_EQ(chart.Series(1).size(), 3u);
    EXPECT_EQ(chart.Series(1)[1].y, 512.0);
    // e falls with alfa, so the minimum and the limit meet at 9.
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "alfa**=9.000 > alfa*=9.000, значит alfaопт=9.000"),
              log.lines.end());
}

}  // namespace
}  // namespace modalsynth
