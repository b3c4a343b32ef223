// SPDX-License-Identifier: GPL-3.0-or-later
// Where the sweep's optimum breaks the limit u0 and where its range falls
// short: the warnings on standard error and the keys of `sweep --json`, with
// the log on standard output as it was.
#include "tests/cli/cli_run.h"
#include "tests/model/reference_run.h"
#include "engine/synthesis_engine.h"
#include "engine/chart_recorder.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace modalsynth {
namespace {

using nlohmann::json;

// A student's lab variant: the sweep's rule picks alfa = 12, beyond u0.
const std::string kLabVariant =
    "[Data]\nx1=1\nf0=5e-1\nKu=4\nKf=1\npart=1e-2\nu0=20\n[L1P]\na2=5e-2\na1=6e-1\n"
    "[alfa]\nalfa1=1\nalfa2=30\nalfastep=5e-1\n[Model]\nfactor=10\ntfinite=8\n";

// The shipped file with some values replaced.
std::string ShippedWith(std::initializer_list<std::pair<std::string, std::string>> replaced)
{
    std::string file = test::kExampleFile;
    for (const auto& [from, to] : replaced)
        file.replace(file.find(from), from.size(), to);
    return file;
}

class SweepLimit : public ::testing::Test {
protected:
    test::CliOutcome Sweep(const std::string& parameters, const std::string& command = "sweep")
    {
        return test::RunCli({"--params", dir.Write("params.txt", parameters).string(), "--json", Json(), command},
                            streams.Path());
    }
    std::string Json() const { return (dir.Path() / "sweep.json").string(); }
    json ReadJson() const { return json::parse(test::FileBytes(Json())); }

    test::TempDir dir, streams;
};

TEST_F(SweepLimit, LabVariantNamesTheAdmissibleAlfaAndTheExactLimit)
{
    const test::CliOutcome run = Sweep(kLabVariant);
    ASSERT_EQ(run.status, 0) << run.err;
    const json sweep = ReadJson();
    // The exact limit as the sweep checks give it (11.69, rounded down), with four significant digits.
    const double limit = sweep["u0_limit_alfa"].get<double>();
    EXPECT_GT(limit, 11.5);
    EXPECT_LT(limit, 12.0);
    char limitText[16];
    std::snprintf(limitText, sizeof limitText, "%.2f", limit);
    EXPECT_EQ(run.err, "Внимание: при alfaопт=12.000 umax=21.600 > u0=20.000; наибольшая допустимая из перебора "
                       "alfa=11.500 (e=0.24087, umax=19.011); umax = u0 при alfa=" +
                           std::string(limitText) +
                           "\nВнимание: перебор оборван при alfa=28.500: umax=3247.645 больше границы перебора 1000, "
                           "alfa до alfa2=30.000 не рассчитаны; моделирование (не контур) расходится с alfa=28.500, "
                           "нужен factor ≥ 14 (сейчас 10)\n");

    // Standard output is the engine's log, line for line.
    test::CapturedLog log;
    ChartRecorder chart;
    test::CountingPump events;
    SynthesisEngine(dir.Path() / "params.txt", log).SweepCommand(chart, events);
    std::string lines;
    for (const std::string& line : log.lines)
        lines += line + "\n";
    EXPECT_EQ(run.out, lines);

    // The reference runs: every swept alfa up to 11.5 within u0, 12 beyond it.
    const reference::Plant plant{1, 4, 0.01f, 0.05f, 0.6f, 10, 8};
    for (float alfa = 1; alfa <= 11.5f; alfa += 0.5f)
        EXPECT_LE(reference::Simulate(plant, alfa).umax, 20.0f) << alfa;
    const reference::Run admissible = reference::Simulate(plant, 11.5f);
    const reference::Run optimum = reference::Simulate(plant, 12);
    EXPECT_GT(optimum.umax, 20.0f);

    EXPECT_EQ(sweep["admissible"], (json{{"alfa", 11.5}, {"e", admissible.e}, {"umax", admissible.umax}}));
    EXPECT_EQ(sweep["optimum"]["alfa"], 12.0);
    EXPECT_EQ(sweep["optimum_umax"].get<double>(), static_cast<double>(optimum.umax));
    EXPECT_TRUE(sweep["optimum_exceeds_u0"].get<bool>());
    EXPECT_TRUE(sweep["u0_exceeded"].get<bool>());
    EXPECT_TRUE(sweep["failed_run"].is_null());
    EXPECT_FALSE(sweep["e_minimum_at_range_end"].get<bool>());
}

TEST_F(SweepLimit, ReportWarnsAsTheSweepDoes)
{
    if (!MODALSYNTH_PICTURES)
        GTEST_SKIP() << "built without the UI: no picture module";
    const test::CliOutcome sweep = Sweep(kLabVariant);
    const test::CliOutcome report = test::RunCli(
        {"--params", (dir.Path() / "params.txt").string(), "--html", (dir.Path() / "r.html").string(), "report"},
        streams.Path());
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(report.err, sweep.err);
}

// A plant whose loop is stable but whose Euler simulation diverges inside
// the range: the sweep stops on its umax bound before alfa2, and says so in
// one line, with the first Euler-divergent alfa and the factor that would
// keep the simulation stable; the JSON carries cut_short.
TEST_F(SweepLimit, ASweepCutShortOnTheUmaxBoundIsSaid)
{
    const std::string parameters =
        "[Data]\nx1=1\nf0=5e-1\nKu=2.5\nKf=1\npart=0.015\nu0=10\n[L1P]\na2=0.035\na1=0.42\n"
        "[alfa]\nalfa1=2\nalfa2=25\nalfastep=0.5\n[Model]\nfactor=10\ntfinite=5\n";
    // The reference runs: the first swept alfa beyond the bound 1000.
    const reference::Plant plant{1, 2.5f, 0.015f, 0.035f, 0.42f, 10, 5};
    float cut = 2;
    while (cut < 25 && reference::Simulate(plant, cut).umax <= 1000.0f)
        cut += 0.5f;
    ASSERT_LT(cut, 25.0f);
    char umaxText[32], cutText[32];
    std::snprintf(umaxText, sizeof umaxText, "%.3f", reference::Simulate(plant, cut).umax);
    std::snprintf(cutText, sizeof cutText, "%.3f", cut);

    const test::CliOutcome run = Sweep(parameters);
    ASSERT_EQ(run.status, 0) << run.err;
    const json sweep = ReadJson();
    EXPECT_EQ(sweep["cut_short"], (json{{"alfa", cut}, {"reason", "umax_bound"}}));
    const std::string head = "Внимание: перебор оборван при alfa=" + std::string(cutText) + ": umax=" +
                             std::string(umaxText) +
                             " больше границы перебора 1000, alfa до alfa2=25.000 не рассчитаны; моделирование (не "
                             "контур) расходится с alfa=";
    const std::size_t at = run.err.find(head);
    ASSERT_NE(at, std::string::npos) << run.err;
    const std::string line = run.err.substr(at, run.err.find('\n', at) - at);
    // The alfa named is the Euler check's, within the range run.
    char divergence[32];
    std::snprintf(divergence, sizeof divergence, "%.3f", sweep["euler_divergence_alfa"].get<double>());
    EXPECT_TRUE(line.substr(head.size()).starts_with(std::string(divergence) + ", нужен factor ≥ ")) << line;
    EXPECT_LE(sweep["euler_divergence_alfa"].get<double>(), cut);
    EXPECT_TRUE(line.ends_with(" (сейчас 10)")) << line;
    // With the factor named, the simulation is stable over the whole range.
    const std::string factor = line.substr(line.find("≥ ") + std::string("≥ ").size());
    std::string fixed = parameters;
    fixed.replace(fixed.find("factor=10"), 9, "factor=" + factor.substr(0, factor.find(' ')));
    ASSERT_EQ(Sweep(fixed).status, 0);
    EXPECT_TRUE(ReadJson()["euler_divergence_alfa"].is_null());
    // The log on standard output is the engine's, as without the line.
    EXPECT_EQ(run.out.find("перебор оборван"), std::string::npos);
}

struct WarningCase {
    const char* name;
    std::string parameters;
    std::vector<std::string> err;  // the lines on standard error, in order
    json keys;                     // JSON keys expected, beside the rest
    auto NameParts() const { return std::tuple(name); }
};

class SweepWarnings : public SweepLimit, public ::testing::WithParamInterface<WarningCase> {};

// The lines as the table has them; the keys also against the JSON's own points.
TEST_P(SweepWarnings, OneLineEachAndTheirKeys)
{
    const WarningCase& c = GetParam();
    const test::CliOutcome run = Sweep(c.parameters);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string err;
    for (const std::string& line : c.err)
        err += line + "\n";
    EXPECT_EQ(run.err, err);
    const json sweep = ReadJson();
    for (const auto& [key, value] : c.keys.items())
        EXPECT_EQ(sweep[key], value) << key;

    const double u0 = sweep["parameters"]["u0"].get<double>();
    std::vector<json> plotted;
    std::optional<double> firstNotRun;
    for (const json& point : sweep["points"]) {
        if (point["completed"].get<bool>())
            plotted.push_back(point);
        else if (!firstNotRun)
            firstNotRun = point["alfa"].get<double>();
    }
    ASSERT_FALSE(plotted.empty());
    json admissible = nullptr;
    bool exceeded = false;
    for (const json& point : plotted) {
        exceeded = exceeded || point["umax"].get<double>() > u0;
        if (!exceeded)
            admissible = {{"alfa", point["alfa"]}, {"e", point["e"]}, {"umax", point["umax"]}};
    }
    EXPECT_EQ(sweep["admissible"], admissible);
    EXPECT_EQ(sweep["u0_exceeded"].get<bool>(), exceeded);
    // A run that does not complete ends the sweep; a run beyond umax 1000 does too, completed.
    const bool failed = firstNotRun && plotted.back()["umax"].get<double>() <= 1000;
    EXPECT_EQ(sweep["failed_run"].is_null(), !failed);
    if (failed) {
        EXPECT_EQ(sweep["failed_run"]["alfa"].get<double>(), *firstNotRun);
    }
    const auto smallest = std::min_element(plotted.begin(), plotted.end(), [](const json& a, const json& b) {
        return a["e"].get<double>() < b["e"].get<double>();
    });
    EXPECT_EQ(sweep["e_minimum_at_range_end"].get<bool>(),
              !firstNotRun && smallest == plotted.end() - 1 && sweep["optimum"]["alfa"] == plotted.back()["alfa"]);
}

const std::string kNeverBeyondLine = "Внимание: umax ни при одном alfa перебора не превысил u0=1000000.000 ";

INSTANTIATE_TEST_SUITE_P(
    Sweeps, SweepWarnings,
    ::testing::Values(
        // The shipped plant's loop is stable below alfa = 38.60: the run at 40
        // diverges because the loop does (factor 400 keeps Euler's step stable
        // up to there).
        WarningCase{"loop_unstable",
                    ShippedWith({{"Ku=2", "Ku=20"}, {"alfa1=5", "alfa1=37"}, {"alfa2=15", "alfa2=45"},
                                 {"alfastep=0.5", "alfastep=1"}, {"u0=10", "u0=1e6"}, {"factor=10", "factor=400"}}),
                    {"Внимание: перебор оборван при alfa=40.000: расчет не дошел до tfinite — неустойчив сам контур",
                     kNeverBeyondLine + "(наибольший umax=469.424 при alfa=39.000): ограничение не повлияло на alfaопт"},
                    {{"failed_run", {{"alfa", 40.0}, {"cause", "loop"}, {"fault", nullptr}}}}},
        // At 38 the loop is stable; with factor 40 the Euler pass is not.
        WarningCase{"simulation_diverges",
                    ShippedWith({{"Ku=2", "Ku=20"}, {"alfa1=5", "alfa1=37"}, {"alfa2=15", "alfa2=45"},
                                 {"alfastep=0.5", "alfastep=1"}, {"u0=10", "u0=1e6"}, {"factor=10", "factor=40"}}),
                    {"Внимание: перебор оборван при alfa=38.000: расчет не дошел до tfinite — контур устойчив, "
                     "расходится моделирование (увеличьте factor); моделирование (не контур) расходится с alfa=37.000",
                     kNeverBeyondLine + "(наибольший umax=128.329 при alfa=37.000): ограничение не повлияло на alfaопт"},
                    {{"failed_run", {{"alfa", 38.0}, {"cause", "simulation"}, {"fault", nullptr}}}}},
        // The minimum of e at 31 inside the range; the sweep ends on its umax bound at 37.
        WarningCase{"u0_never_exceeded",
                    ShippedWith({{"u0=10", "u0=1e6"}, {"alfa2=15", "alfa2=40"}, {"alfastep=0.5", "alfastep=1"},
                                 {"factor=10", "factor=40"}}),
                    {"Внимание: перебор оборван при alfa=37.000: umax=1282.875 больше границы перебора 1000, alfa до "
                     "alfa2=40.000 не рассчитаны; моделирование (не контур) расходится с alfa=37.000",
                     kNeverBeyondLine + "(наибольший umax=1282.875 при alfa=37.000): ограничение не повлияло на alfaопт"},
                    {{"optimum_exceeds_u0", false}, {"cut_short", {{"alfa", 37.0}, {"reason", "umax_bound"}}}}},
        WarningCase{"minimum_at_the_range_end",
                    ShippedWith({{"u0=10", "u0=1e6"}, {"alfa2=15", "alfa2=13"}}),
                    {kNeverBeyondLine + "(наибольший umax=9.766 при alfa=12.500): ограничение не повлияло на alfaопт",
                     "Внимание: минимум e=0.22000 достигнут на последнем alfa=12.500 перебора; оптимум может лежать "
                     "за alfa2=13.000"},
                    {{"e_minimum_at_range_end", true}}},
        // u0 exceeded from 35 on, after the minimum of e at 31: the optimum is within the limit.
        // The range ends at 37, where the sweep's umax bound would stop it.
        WarningCase{"nothing_to_say",
                    ShippedWith({{"u0=10", "u0=200"}, {"alfa2=15", "alfa2=37.5"}, {"alfastep=0.5", "alfastep=1"},
                                 {"factor=10", "factor=40"}}),
                    {},
                    {{"optimum_exceeds_u0", false}, {"optimum_umax", 148.9550018310547}}}),
    test::ReadableCaseName());

}  // namespace
}  // namespace modalsynth
