// SPDX-License-Identifier: GPL-3.0-or-later
// A sweep stopped by the user ends as its other stops do: one line of its own,
// then the closing lines for the runs committed before it.
#include "engine/chart_recorder.h"
#include "engine/synthesis_engine.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace modalsynth {
namespace {

using Lines = std::vector<std::string>;

struct SweepOutput {
    Lines lines;
    std::size_t points;
};

SweepOutput RunSweep(const std::string& content, unsigned workers, int stopAt, int stopAtWait = 0)
{
    test::TempDir dir;
    test::CapturedLog log;
    ChartRecorder chart;
    test::CountingPump events(stopAt, stopAtWait);
    SynthesisEngine engine(dir.Write("modalsynth.txt", content), log);
    engine.sweepWorkers = workers;
    engine.SweepCommand(chart, events);
    return {log.lines, chart.Series(0).size()};
}

std::string ShippedWithBound(const std::string& alfa2)
{
    std::string file = test::kExampleFile;
    file.replace(file.find("alfa2=15"), 8, "alfa2=" + alfa2);
    return file;
}

class StoppedSweep : public ::testing::TestWithParam<unsigned> {};

TEST_P(StoppedSweep, ClosesOnTheRunsBeforeTheStop)
{
    // Stopped after its third alfa, the shipped sweep reports exactly what a
    // sweep over those three alfas (5, 5.5, 6) reports.
    const SweepOutput stopped = RunSweep(test::kExampleFile, GetParam(), 3);
    const SweepOutput shorter = RunSweep(ShippedWithBound("6.25"), GetParam(), 0);
    ASSERT_EQ(shorter.points, 3u);
    EXPECT_EQ(stopped.points, 3u);
    Lines expected = shorter.lines;
    expected.insert(expected.begin() + 5, kUserStopMessage);
    EXPECT_EQ(stopped.lines, expected);
}

TEST_P(StoppedSweep, StopBeforeAnyRunFindsNoOptimum)
{
    // One alfa whose run is 10^7 passes long: a stop while it is awaited
    // abandons it. On the calling thread the run is never awaited and ends
    // first however long it is: there 10^5 passes show it.
    const std::string tfinite = GetParam() == 0 ? "10" : "1000";
    const SweepOutput stopped = RunSweep(
        "[Data]\nx1=0\nKu=1\npart=0.01\nu0=1e30\n[L1P]\na2=1\na1=1\n"
        "[alfa]\nalfa1=1\nalfa2=1.5\nalfastep=1\n[Model]\nfactor=100\ntfinite=" + tfinite + "\n",
        GetParam(), 0, 1);
    if (GetParam() == 0) {  // computed on the calling thread, the run ends first
        EXPECT_EQ(stopped.points, 1u);
        return;
    }
    EXPECT_EQ(stopped.points, 0u);
    EXPECT_EQ(Lines(stopped.lines.begin() + 5, stopped.lines.end()), (Lines{kUserStopMessage, kNoOptimumMessage}));
}

INSTANTIATE_TEST_SUITE_P(Workers, StoppedSweep, ::testing::Values(0u, 2u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return info.param == 0 ? std::string("sequential") : "on_" + std::to_string(info.param) + "_workers";
                         });

}  // namespace
}  // namespace modalsynth
