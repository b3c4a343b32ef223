// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/chart_recorder.h"
#include "model/exceptions.h"
#include "engine/kept_series.h"
#include "model/step_response.h"
#include "engine/synthesis_engine.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace modalsynth {
namespace {

using Lines = std::vector<std::string>;

// A unit plant with a chosen sweep; the tests append or override keys.
std::string UnitPlant(const std::string& data, const std::string& alfa, const std::string& model)
{
    // With a2, a1 and Ku at 1, Ke is alfa^3, and the expected coefficients below fit b2 = (3*alfa
    // - 1)/Ke and b1 = (3*alfa^2 - 1)/Ke. At alfa = 2 that gives 8, 5/8 = 0.625 and 11/8 = 1.375;
    // at alfa = 8 it gives 512, 23/512 and 191/512.
    return "[Data]\nKu=1\npart=0.01\n" + data + "\n[L1P]\na2=1\na1=1\n[alfa]\n" + alfa + "\n[Model]\n" + model + "\n";
}

// Fixture that drives one sweep and keeps the log, chart and engine for the test to inspect
// afterwards.
class Sweep : public ::testing::Test {
protected:
    // Overwrites the parameter file and builds a new engine, but log, chart and events live on. A
    // test that calls this twice and indexes into the log must clear the log in between.
    void Run(const std::string& content)
    {
        engine = std::make_unique<SynthesisEngine>(dir.Write("modalsynth.txt", content), log);
        engine->SweepCommand(chart, events);
    }
    // The lines after the echo and "Выполняю расчет...".
    Lines After(std::size_t skip = 5) const { return {log.lines.begin() + static_cast<long>(skip), log.lines.end()}; }
    // Series 0 gets one point per committed run, so its x values are the alfas the sweep kept, in
    // order.
    std::vector<double> Alfas() const
    {
        std::vector<double> xs;
        for (const ChartPoint& p : chart.Series(0))
            xs.push_back(p.x);
        return xs;
    }

    test::TempDir dir;
    test::CapturedLog log;
    ChartRecorder chart;
    test::CountingPump events;
    // Declared last so that it is destroyed first, while the log it writes to still exists.
    std::unique_ptr<SynthesisEngine> engine;
};

TEST_F(Sweep, ShippedExampleChoosesTheLimitedOptimum)
{
    Run(test::kExampleFile);
    EXPECT_EQ(log.lines[4], "Выполняю расчет...");
    // The limit is first exceeded at 13 and e is smallest at 14.5; the smaller alfa wins. The two
    // choice lines differ in wording, aопт after "<" and alfaопт after ">", and the tests compare
    // the text exactly.
    EXPECT_EQ(After(), (Lines{"При alfa=13.000 max(u)=10.985 стал больше чем u0=10.000",
                              "Также при alfa=13.000 e=0.211",
                              "Минимум e=0.18690 достигнут при alfa=14.500",
                              "Результаты синтеза:",
                              "alfa**=13.000 < alfa*=14.500, значит aопт=13.000",
                              "Минимально возможная ошибка e(13.000)=0.21077",
                              "Для оптимальной степени устойчивости alfaопт=13.00000 Ke=10.98500 "
                              "b2=0.0086481562 b1=0.1852526218"}));

    // 5, 5.5, ..., 14.5: one point per alfa in each of the three series.
    ASSERT_EQ(chart.Series(0).size(), 20u);
    EXPECT_EQ(events.count, 20);
    for (int index = 0; index < 3; ++index) {
        const std::uint32_t colour = index == 0 ? kColourBlue : index == 1 ? kColourGreen : kColourRed;
        const auto& series = chart.Series(index);
        ASSERT_EQ(series.size(), 20u);
        for (std::size_t i = 0; i < series.size(); ++i) {
            // Exact comparison works because 5 and multiples of 0.5 are held without rounding in
            // 32 bits.
            EXPECT_EQ(series[i].x, 5.0 + 0.5 * static_cast<double>(i));
            EXPECT_EQ(series[i].colour, colour);
        }
    }
    // Series 2 draws the limit u0 as a level line beside umax.
    EXPECT_EQ(chart.Series(2).front().y, 10.0);
    EXPECT_TRUE(chart.Series(3).empty());
    // The coefficients are those of the optimum, not of the last run.
    EXPECT_EQ(engine->Controller().Ke, 10.985f);
}

TEST_F(Sweep, AlfaAccumulatesIn32Bits)
{
    Run(UnitPlant("x1=1\nu0=1e30", "alfa1=0.5\nalfa2=5\nalfastep=0.1", "factor=10\ntfinite=1"));
    const std::vector<double> alfas = Alfas();
    ASSERT_EQ(alfas.size(), 46u);  // 0.5 .. 4.9999976, not 45
    EXPECT_EQ(alfas.back(), static_cast<double>(4.9999976f));
    // Repeats the sweep's own stepping: each sum is rounded back to 32 bits, so the error of 0.1
    // builds up. Computing 0.5 + i * 0.1 instead would not give the same values.
    float alfa = 0.5f;
    for (double x : alfas) {
        EXPECT_EQ(x, alfa);
        alfa = static_cast<float>(static_cast<long double>(alfa) + 0.1f);
    }
    // No run exceeded u0: the second choice line with one value in all places.
    EXPECT_EQ(log.lines[log.lines.size() - 3], "alfa**=5.000 > alfa*=5.000, значит alfaопт=5.000");
}

TEST_F(Sweep, ControlAbove1000IsTheLastRunAndStillCounts)
{
    Run(UnitPlant("x1=1\nu0=100", "alfa1=8\nalfa2=20\nalfastep=1", "factor=10\ntfinite=2"));
    // At alfa 10 umax is exactly 1000, which does not stop the sweep; 11 does.
    EXPECT_EQ(Alfas(), (std::vector<double>{8, 9, 10, 11}));
    EXPECT_EQ(chart.Series(1)[2].y, 1000.0);
    // Here umax is 11^3 = 1331. The run is plotted before the loop ends and its e also competes
    // for the minimum, which is why the line below names alfa = 11.
    EXPECT_GT(chart.Series(1)[3].y, 1000.0);
    EXPECT_EQ(engine->alfa, 11.0f);  // not advanced past the last run
    // The limit lines come once, at the first run above u0.
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.starts_with("При alfa="); }),
              1);
    EXPECT_EQ(After(), (Lines{"При alfa=8.000 max(u)=512.000 стал больше чем u0=100.000",
                              "Также при alfa=8.000 e=0.355",
                              "Минимум e=0.25277 достигнут при alfa=11.000",
                              "Результаты синтеза:",
                              "alfa**=8.000 < alfa*=11.000, значит aопт=8.000",
                              "Минимально возможная ошибка e(8.000)=0.35502",
                              "Для оптимальной степени устойчивости alfaопт=8.00000 Ke=512.00000 "
                              "b2=0.0449218750 b1=0.3730468750"}));
}

TEST_F(Sweep, DivergingRunEndsTheLoopUnplotted)
{
    // Slow lags make the loop unstable from alfa 4 on.
    Run("[Data]\nx1=1\nKu=1\npart=0.1\nu0=1e30\n[L1P]\na2=1\na1=1\n"
        "[alfa]\nalfa1=1\nalfa2=30\nalfastep=1\n[Model]\nfactor=10\ntfinite=10\n");
    // The run at 4 diverges and is dropped altogether, unlike a run with umax above 1000, which is
    // kept. Since u0 is never exceeded, alfa** takes the value of alfa* in the closing lines.
    EXPECT_EQ(Alfas(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(After(), (Lines{"Минимум e=1.30088 достигнут при alfa=2.000",
                              "Результаты синтеза:",
                              "alfa**=2.000 > alfa*=2.000, значит alfaопт=2.000",
                              "Минимально возможная ошибка e(2.000)=1.30088",
                              "Для оптимальной степени устойчивости alfaопт=2.00000 Ke=8.00000 "
                              "b2=0.6250000000 b1=1.3750000000"}));
}

TEST_F(Sweep, EqualErrorsKeepTheSmallerAlfa)
{
    // x1 = 0 makes every e 0: the first alfa keeps the minimum. Its run is also
    // the first above u0, so alfa** equals alfa* and the second line is printed.
    Run(UnitPlant("x1=0\nu0=0.5", "alfa1=2\nalfa2=4\nalfastep=1", "factor=10\ntfinite=1"));
    EXPECT_EQ(After(), (Lines{"При alfa=2.000 max(u)=8.000 стал больше чем u0=0.500",
                              "Также при alfa=2.000 e=0.000",
                              "Минимум e=0.00000 достигнут при alfa=2.000",
                              "Результаты синтеза:",
                              "alfa**=2.000 > alfa*=2.000, значит alfaопт=2.000",
                              "Минимально возможная ошибка e(2.000)=0.00000",
                              "Для оптимальной степени устойчивости alfaопт=2.00000 Ke=8.00000 "
                              "b2=0.6250000000 b1=1.3750000000"}));
}

TEST_F(Sweep, SecondSweepShowsOnlyItsOwnPoints)
{
    Run(test::kExampleFile);
    // The same engine is used again: the file is read anew on each SweepCommand, so replacing it
    // is enough. The 20 points of the first sweep must give way to the two for alfa 1 and 2.
    dir.Write("modalsynth.txt", UnitPlant("x1=1\nu0=1e30", "alfa1=1\nalfa2=3\nalfastep=1", "tfinite=1"));
    engine->SweepCommand(chart, events);
    EXPECT_EQ(Alfas(), (std::vector<double>{1, 2}));
    EXPECT_EQ(chart.Series(1).size(), 2u);
    EXPECT_EQ(chart.Series(2).size(), 2u);
    EXPECT_TRUE(chart.Series(3).empty());
}

TEST_F(Sweep, KeptSeriesPassesEverythingOnAndKeepsUmaxOfTheLastSweep)
{
    ChartRecorder passedOn;
    // Stands between the engine and another chart: calls are handed on to passedOn while the
    // points of the one chosen series are also kept.
    KeptSeries kept(passedOn, kSweepControlSeries);
    engine = std::make_unique<SynthesisEngine>(dir.Write("modalsynth.txt", test::kExampleFile), log);
    engine->SweepCommand(kept, events);
    dir.Write("modalsynth.txt", UnitPlant("x1=1\nu0=1e30", "alfa1=1\nalfa2=3\nalfastep=1", "tfinite=1"));
    engine->SweepCommand(kept, events);
    // The reference: the second sweep alone, drawn straight into chart. Equal series therefore
    // show that the clearing between the two sweeps was passed on as well as the points.
    Run(UnitPlant("x1=1\nu0=1e30", "alfa1=1\nalfa2=3\nalfastep=1", "tfinite=1"));
    for (int series = 0; series < ChartRecorder::kSeriesCount; ++series)
        EXPECT_EQ(passedOn.Series(series), chart.Series(series)) << series;
    // Take hands the points over and leaves the store empty, so the second call has nothing to
    // return.
    EXPECT_EQ(kept.Take(), chart.Series(kSweepControlSeries));
    EXPECT_TRUE(kept.Take().empty());
}

struct NoOptimumCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string file;
};

// Adds the parameter through WithParamInterface, because Sweep already derives from
// ::testing::Test and TestWithParam would bring in a second copy.
class SweepWithoutOptimum : public Sweep, public ::testing::WithParamInterface<NoOptimumCase> {};

TEST_P(SweepWithoutOptimum, SaysSoInsteadOfTheClosingLines)
{
    // Without this point the empty series below would not show that the sweep clears the chart
    // even when it plots nothing.
    chart.AddPoint(0, 99, 99, kColourBlue);  // left from an earlier sweep
    Run(GetParam().file);
    EXPECT_EQ(After(), Lines{kNoOptimumMessage});
    EXPECT_TRUE(chart.Series(0).empty());
    EXPECT_TRUE(chart.Series(1).empty());
    EXPECT_TRUE(chart.Series(2).empty());
}

// Three ways to commit no run: no alfa range in the file, a first run that diverges, and a range
// whose start 5 is already past its end 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepWithoutOptimum,
    ::testing::Values(
        NoOptimumCase{"empty_range_missing_file_values", "[Data]\nx1=1\n"},
        NoOptimumCase{"first_run_diverges", "[Data]\nx1=1\nKu=1\npart=200\n[L1P]\na2=1\na1=1\n"
                                               "[alfa]\nalfa1=1\nalfa2=3\nalfastep=1\n[Model]\nfactor=10\ntfinite=100\n"},
        NoOptimumCase{"reversed_range", UnitPlant("x1=1", "alfa1=5\nalfa2=1\nalfastep=1", "tfinite=1")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sweep, ErrorsAboveTheStartValueFindNoOptimum)
{
    // e = x1 * E stays above the start value 1e13 of the minimum.
    Run(UnitPlant("x1=1e20\nu0=1e30", "alfa1=2\nalfa2=4\nalfastep=1", "factor=10\ntfinite=1"));
    // Both runs are plotted although neither can become the minimum; only the closing lines give
    // way to the message.
    EXPECT_EQ(Alfas(), (std::vector<double>{2, 3}));
    EXPECT_EQ(After(), Lines{kNoOptimumMessage});
}

TEST_F(Sweep, StepThatDoesNotRaiseAlfaStopsAfterRecordingIt)
{
    // 0 leaves alfa at 2, -1 would lower it to 1, and 1e-9 is lost in rounding, since 32-bit
    // values just above 2 are about 2.4e-7 apart.
    for (const char* step : {"0", "-1", "1e-9"}) {
        // The log is shared by the three rounds, and index 5 below counts from the start of the
        // current one.
        log.lines.clear();
        Run(UnitPlant("x1=1\nu0=1e30", std::string("alfa1=2\nalfa2=4\nalfastep=") + step, "factor=10\ntfinite=1"));
        EXPECT_EQ(Alfas(), std::vector<double>{2}) << step;
        ASSERT_GE(log.lines.size(), 6u);
        EXPECT_EQ(log.lines[5], kNoAdvanceMessage) << step;
        EXPECT_EQ(log.lines.back(),
                  "Для оптимальной степени устойчивости alfaопт=2.00000 Ke=8.00000 b2=0.6250000000 b1=1.3750000000");
    }
}

TEST_F(Sweep, StalledTimeIsAnErrorNotAHang)
{
    // Caught by hand rather than with EXPECT_THROW because the message is checked too.
    try {
        Run(UnitPlant("x1=1\nu0=1e30", "alfa1=2\nalfa2=4\nalfastep=1", "factor=-10\ntfinite=1"));
        FAIL() << "no error raised";
    } catch (const Exception& error) {
        EXPECT_EQ(error.what(), kStalledTimeMessage);
    }
    // The fault leaves the sweep at once: neither limit nor closing lines follow.
    EXPECT_EQ(log.lines.back(), "Выполняю расчет...");
}

TEST_F(Sweep, FaultMidSweepKeepsWhatCameBefore)
{
    // Runs without passes succeed at once; alfa reaches 0 on the third step.
    EXPECT_THROW(Run(UnitPlant("x1=1\nu0=1e30", "alfa1=-1\nalfa2=1\nalfastep=0.5", "tfinite=0")), EZeroDivide);
    // The steps go -1, -0.5, 0. The first two runs stay on the chart; the third divides by zero
    // and adds no point.
    EXPECT_EQ(Alfas(), (std::vector<double>{-1, -0.5}));
    EXPECT_EQ(chart.Series(2).size(), 2u);
    EXPECT_EQ(log.lines.size(), 5u);
    EXPECT_EQ(log.lines.back(), "Выполняю расчет...");
    // The engine is left at the alfa whose run failed, not at the last one that succeeded.
    EXPECT_EQ(engine->alfa, 0.0f);
}

TEST_F(Sweep, AlfaOverflowingOnTheStepIsAFault)
{
    // A tiny a2/Ku keeps the coefficients of alfa = 3e38 within range.
    EXPECT_THROW(Run("[Data]\nKu=1e38\n[L1P]\na2=1e-40\n[alfa]\nalfa1=3e38\nalfa2=3.4e38\nalfastep=1e38\n"
                     "[Model]\ntfinite=0\n"),
                 EOverflow);
    // The first run is already plotted when 3e38 + 1e38 = 4e38 passes the largest float, about
    // 3.4028e38. The fault thus comes from the step itself, before the new alfa could be compared
    // with alfa2.
    EXPECT_EQ(Alfas(), std::vector<double>{static_cast<double>(3e38f)});
}

}  // namespace
}  // namespace modalsynth
