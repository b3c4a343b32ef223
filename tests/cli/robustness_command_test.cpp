// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's margins, clipped loop and spread: the JSON keys, the
// figures quoted for the shipped file, the same numbers for the same seed,
// the margins table, and the usage errors of the new options.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace modalsynth {
namespace {

using nlohmann::json;

// Drives the margins, the clipped loop and the spread through the shell and holds the JSON, the
// CSV tables and the printed text against known figures or against each other. The fixture's Run
// puts the current `params` file in front of a test's own arguments and captures both streams in
// `dir`, where Path, Json and ReadText find the results. A test that needs another plant points
// `params` at a new file before it calls Run. RobustnessUsage reuses the same fixture for command
// lines that must be refused.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class RobustnessCommand : public ::testing::Test {
protected:
    int Run(const std::string& arguments)
    {
        // The arguments go into the shell line as they are, so one string can hold several; paths
        // in it need quotes of their own.
        const std::string command = "LC_ALL=C.UTF-8 '" + std::string(MODALSYNTH_CLI) + "' --params '" +
                                    params.string() + "' " + arguments + " >'" + (dir.Path() / "out").string() +
                                    "' 2>'" + (dir.Path() / "err").string() + "'";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }
    json Json(const std::string& name) const { return json::parse(ReadText(dir.Path() / name)); }

    test::TempDir dir;
    // Has to stay below `dir`: members are initialized in order of declaration, and this one
    // writes into that folder.
    std::filesystem::path params = dir.Write("params.txt", test::kExampleFile);
};

// The tolerance is a share of the expected value: 10.22 at 1e-3 allows about 0.01 either way. An
// expected 0 would allow nothing.
void ExpectRelative(const json& actual, double expected, double tolerance)
{
    EXPECT_NEAR(actual.get<double>(), expected, std::fabs(expected) * tolerance);
}

TEST_F(RobustnessCommand, ResponseJsonHoldsTheMarginsQuotedForTheShippedFile)
{
    ASSERT_EQ(Run("--json '" + Path("r.json") + "' response 13"), 0);
    const json margins = Json("r.json")["margins"];
    // The figures are tied together: 20 log10(10.22) = 20.19 dB, and 65.17° is 1.1374 rad, which
    // over 18.91 gives the delay margin of 0.0601.
    ExpectRelative(margins["gain_margin"], 10.22, 1e-3);
    ExpectRelative(margins["gain_margin_db"], 20.19, 1e-3);
    ExpectRelative(margins["phase_crossover_frequency"], 98.58, 1e-3);
    ExpectRelative(margins["phase_margin_deg"], 65.17, 1e-3);
    ExpectRelative(margins["gain_crossover_frequency"], 18.91, 1e-3);
    ExpectRelative(margins["delay_margin"], 0.0601, 1e-3);
    ExpectRelative(margins["sensitivity_peak"], 1.313, 1e-3);
    ExpectRelative(margins["sensitivity_peak_frequency"], 42.16, 1e-3);
    // One crossover of each kind, so the margin at the top level can only be that crossover's; the
    // two must be the same number, not just close.
    ASSERT_EQ(margins["phase_crossovers"].size(), 1u);
    EXPECT_EQ(margins["phase_crossovers"][0]["gain_margin"], margins["gain_margin"]);
    ASSERT_EQ(margins["gain_crossovers"].size(), 1u);
    EXPECT_EQ(margins["gain_crossovers"][0]["phase_margin_deg"], margins["phase_margin_deg"]);
    EXPECT_FALSE(Json("r.json").contains("saturated"));
    EXPECT_FALSE(Json("r.json").contains("spread"));
}

// The lab variant a2 = 0.05, a1 = 0.6, Ku = 4, tfinite 8 at alfa 22.5 with
// ±20 %: one corner's loop is stable, its Euler run diverges.
TEST_F(RobustnessCommand, SpreadSaysWhichRunsItLeftOutAndWhy)
{
    params = dir.Write("lab.txt", "[Data]\nx1=1\nf0=0.5\nKu=4\nKf=1\npart=0.01\nu0=20\n"
                                  "[L1P]\na2=0.05\na1=0.6\n"
                                  "[alfa]\nalfa1=1\nalfa2=30\nalfastep=0.5\n"
                                  "[Model]\nfactor=10\ntfinite=8\n");
    ASSERT_EQ(Run("--spread 20 --json '" + Path("s.json") + "' response 22.5"), 0);
    const json spread = Json("s.json")["spread"];
    EXPECT_EQ(spread["failed_runs"], json({{"total", 1}, {"euler_diverges", 1}, {"bound_passed", 0}, {"fault", 0}}));
    // The share is about the loops, not the simulations: the run that diverged under Euler's
    // method still counts as stable, so the share stays 1.
    EXPECT_EQ(spread["stable_share"], 1.0);
    // The worst overshoot is the loops' own, not the diverging run's 2962 %.
    EXPECT_LT(spread["worst"]["overshoot_percent"]["value"].get<double>(), 100);
    EXPECT_NE(ReadText(Path("out")).find("  Моделирование не удалось в 1 из 216 расчетов (шаг Эйлера расходится при "
                                         "устойчивом контуре: 1); в огибающую и наибольшие значения они не вошли\n"),
              std::string::npos);

    // The same plant at a lower alfa: with no failed run the line about them must be left out, not
    // printed with a 0.
    ASSERT_EQ(Run("--spread 20 --json '" + Path("t.json") + "' response 15"), 0);
    EXPECT_EQ(Json("t.json")["spread"]["failed_runs"]["total"], 0);
    EXPECT_EQ(ReadText(Path("out")).find("Моделирование не удалось"), std::string::npos);
}

TEST_F(RobustnessCommand, SameSeedGivesTheSameJsonAndZeroSpreadTheNominalRun)
{
    const std::string options = "--saturate --spread 20 --samples 30 --seed 5 ";
    ASSERT_EQ(Run(options + "--json '" + Path("a.json") + "' response 13"), 0);
    ASSERT_EQ(Run(options + "--json '" + Path("b.json") + "' response 13"), 0);
    // Compares the bytes, so a different order of keys or a changed last digit would fail too.
    EXPECT_EQ(ReadText(Path("a.json")), ReadText(Path("b.json")));
    const json spread = Json("a.json")["spread"];
    EXPECT_EQ(spread["percent"], 20.0);
    EXPECT_EQ(spread["samples"], 30);
    EXPECT_EQ(spread["seed"], 5);
    EXPECT_EQ(spread["stable_share"], 1.0);
    const json saturated = Json("a.json")["saturated"];
    EXPECT_TRUE(saturated["settled"].get<bool>());
    EXPECT_EQ(saturated["metrics"].size(), Json("a.json")["metrics"].size());

    // With a spread of 0 the samples are all the nominal plant, so the worst values and the
    // envelope must equal the plain run exactly.
    ASSERT_EQ(Run("--spread 0 --samples 3 --json '" + Path("z.json") + "' --envelope-csv '" + Path("env.csv") +
                  "' --csv '" + Path("rows.csv") + "' response 13"),
              0);
    const json zero = Json("z.json");
    EXPECT_EQ(zero["spread"]["worst"]["e"]["value"], zero["metrics"]["e"]);
    EXPECT_EQ(zero["spread"]["worst"]["umax"]["value"], zero["metrics"]["umax"]);
    // 0.01f, not 0.01: the report holds the 32-bit value, which differs from the double 0.01, and
    // the comparison is exact.
    EXPECT_EQ(zero["spread"]["worst"]["e"]["a2"], 0.01f);
    // The envelope of identical runs is the nominal trajectory itself.
    std::istringstream rows(ReadText(Path("rows.csv"))), envelope(ReadText(Path("env.csv")));
    std::string row, band;
    std::getline(rows, row);
    std::getline(envelope, band);
    EXPECT_EQ(band, "t,y_min,y_max,u_min,u_max");
    std::size_t count = 0;
    // Stops at the shorter file, so the count afterwards is what shows a table that is empty or
    // cut off.
    while (std::getline(rows, row) && std::getline(envelope, band)) {
        std::string t, y, z2, u;
        std::istringstream fields(row);
        std::getline(fields, t, ',');
        std::getline(fields, y, ',');
        std::getline(fields, z2, ',');
        std::getline(fields, u, ',');
        // A text comparison: lowest and highest must both have the run's own digits. z2 is read
        // only to get past it, as the envelope has no column for it.
        ASSERT_EQ(band, t + ',' + y + ',' + y + ',' + u + ',' + u);
        ++count;
    }
    EXPECT_EQ(count, 5002u);  // the start row and 5001 passes
}

TEST_F(RobustnessCommand, SaturateWritesTheClippedTrajectoryWithTheControllersU)
{
    ASSERT_EQ(Run("--saturate --csv '" + Path("rows.csv") + "' response 13"), 0);
    std::istringstream rows(ReadText(Path("rows.csv")));
    std::string header, start, first;
    std::getline(rows, header);
    std::getline(rows, start);
    std::getline(rows, first);
    EXPECT_EQ(header, "t,y,z2,u");
    EXPECT_EQ(first.substr(first.rfind(',') + 1), "10.9849997");  // Ke: the controller's u, above u0 = 10
    EXPECT_NE(ReadText(Path("out")).find("Процесс: установился"), std::string::npos);
}

TEST_F(RobustnessCommand, MarginsCommandPrintsAndWritesTheTableAlongTheSweepsAlfa)
{
    ASSERT_EQ(Run("--csv '" + Path("m.csv") + "' margins"), 0);
    std::istringstream table(ReadText(Path("m.csv")));
    std::string line;
    std::getline(table, line);
    EXPECT_EQ(line, "alfa,gain_margin_db,phase_margin_deg,delay_margin,sensitivity_peak,e_saturated");
    std::vector<std::string> lines;
    while (std::getline(table, line))
        lines.push_back(line);
    // The end alfa2 = 15 is not in the table, hence (15 - 5) / 0.5 = 20 rows and not 21. Index 16
    // is then 5 + 16 × 0.5 = 13.
    ASSERT_EQ(lines.size(), 20u);  // alfa 5, 5.5, ..., 14.5
    EXPECT_EQ(lines[16].substr(0, 3), "13,");
    double alfa, gm, pm, dm, ms, e;
    char comma;
    // Reads straight through because each cell of this row holds a number. An empty cell would
    // stop the reading, which is why the test beyond the stability boundary splits its lines with
    // Cells.
    std::istringstream(lines[16]) >> alfa >> comma >> gm >> comma >> pm >> comma >> dm >> comma >> ms >> comma >> e;
    EXPECT_NEAR(gm, 20.19, 20.19e-3);
    EXPECT_NEAR(pm, 65.17, 65.17e-3);
    EXPECT_NEAR(dm, 0.0601, 0.0601e-3);
    EXPECT_NEAR(ms, 1.313, 1.313e-3);
    EXPECT_GT(e, 0);
    const std::string out = ReadText(Path("out"));
    EXPECT_NE(out.find("alfa=13.000 ЗУ=20.19 дБ ЗФ=65.17° ЗЗ=0.06014 с Ms=1.3134 e(огр.)="), std::string::npos);
    // The smallest e_saturated of the table, named on the last line.
    double smallest = 1e300, at = 0;
    for (const std::string& row : lines) {
        const double value = std::stod(row.substr(row.rfind(',') + 1));
        // Strictly smaller, so on a tie the first alfa is kept.
        if (value < smallest) {
            smallest = value;
            at = std::stod(row.substr(0, row.find(',')));
        }
    }
    char expected[128];
    // Formats the table's digits to the decimals the program prints, so the two are compared after
    // the same rounding.
    std::snprintf(expected, sizeof expected, "Минимум e при ограничении u: e=%.5f при alfa=%.3f\n", smallest, at);
    EXPECT_TRUE(out.ends_with(expected)) << out.substr(out.rfind("Минимум"));
}

TEST_F(RobustnessCommand, SaturatedJsonSaysThatATinyLimitNeverSettles)
{
    // With |u| <= 0.01 the plant's y rises by at most Ku u0 tfinite = 0.1.
    std::string file = test::kExampleFile;
    // replace takes the length of the old text, 5 for "u0=10". If the shipped file no longer
    // contained it, find would give npos and replace would throw, so the test cannot go on with
    // the wrong limit.
    file.replace(file.find("u0=10"), 5, "u0=0.01");
    params = dir.Write("params.txt", file);
    ASSERT_EQ(Run("--saturate --json '" + Path("s.json") + "' response 13"), 0);
    const json saturated = Json("s.json")["saturated"];
    // Completed and settled are separate answers: the run gets to tfinite without a fault, yet y
    // is still far from 1.
    EXPECT_TRUE(saturated["completed"].get<bool>());
    EXPECT_LT(saturated["metrics"]["peak"].get<double>(), 0.1 + 1e-6);
    EXPECT_FALSE(saturated["settled"].get<bool>());
    EXPECT_FALSE(saturated["oscillates"].get<bool>());
}

// Splits a CSV line at its commas, empty cells included.
std::vector<std::string> Cells(const std::string& line)
{
    // Starts with one cell, so n commas give n + 1 cells: "40,,7" becomes "40", "" and "7", and an
    // empty line gives one empty cell.
    std::vector<std::string> cells(1);
    for (char c : line) {
        if (c == ',')
            cells.emplace_back();
        else
            cells.back().push_back(c);
    }
    return cells;
}

TEST_F(RobustnessCommand, MarginsTableLeavesTheDelayMarginEmptyBeyondTheStabilityBoundary)
{
    // The shipped plant's loop with both lags is stable below alfa = 38.60:
    // there the phase margin is positive and the delay margin exists; beyond
    // it the phase margin is negative and no delay margin exists.
    std::string file = test::kExampleFile;
    file.replace(file.find("alfa1=5"), 7, "alfa1=30");
    file.replace(file.find("alfa2=15"), 8, "alfa2=50");
    file.replace(file.find("alfastep=0.5"), 12, "alfastep=2");
    params = dir.Write("params.txt", file);
    ASSERT_EQ(Run("--csv '" + Path("m.csv") + "' margins"), 0);
    std::istringstream table(ReadText(Path("m.csv")));
    std::string line;
    std::getline(table, line);
    std::size_t stable = 0, unstable = 0;
    while (std::getline(table, line)) {
        SCOPED_TRACE(line);
        const std::vector<std::string> cells = Cells(line);
        ASSERT_EQ(cells.size(), 6u);
        const double alfa = std::stod(cells[0]), phaseMargin = std::stod(cells[2]);
        // The rows are 2 apart and the boundary lies between 38 and 40, so small rounding in alfa
        // cannot move a row to the other side.
        if (alfa < 38.60) {
            ++stable;
            EXPECT_GT(phaseMargin, 0);
            ASSERT_FALSE(cells[3].empty());
            EXPECT_GT(std::stod(cells[3]), 0);
        } else {
            ++unstable;
            EXPECT_LT(phaseMargin, 0);
            EXPECT_EQ(cells[3], "");
        }
    }
    EXPECT_EQ(stable, 5u);    // 30, 32, ..., 38
    EXPECT_EQ(unstable, 5u);  // 40, 42, ..., 48
    EXPECT_NE(ReadText(Path("out")).find("alfa=40.000 ЗУ="), std::string::npos);
    EXPECT_NE(ReadText(Path("out")).find(" ЗЗ=нет "), std::string::npos);
}

// `arguments` is one string as typed in a shell, and `reason` a piece of the message to look for
// in standard error, not all of it.
struct UsageCase {
    const char* name;
    const char* arguments;
    const char* reason;
    auto NameParts() const { return std::tuple(name); }
};

// RobustnessCommand is already a Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RobustnessUsage : public RobustnessCommand, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(RobustnessUsage, IsRefusedWithItsReason)
{
    EXPECT_EQ(Run(GetParam().arguments), 64);
    EXPECT_NE(ReadText(Path("err")).find(GetParam().reason), std::string::npos) << ReadText(Path("err"));
}

INSTANTIATE_TEST_SUITE_P(
    Options, RobustnessUsage,
    ::testing::Values(UsageCase{"percent_100", "--spread 100 response 13", "--spread: нужен процент"},
                      UsageCase{"percent_text", "--spread ten response 13", "--spread: нужен процент"},
                      UsageCase{"samples_negative", "--spread 10 --samples -1 response 13", "--samples: нужно"},
                      UsageCase{"samples_too_many", "--spread 10 --samples 1000001 response 13", "--samples: нужно"},
                      UsageCase{"seed_without_spread", "--seed 3 response 13", "только вместе с --spread"},
                      UsageCase{"saturate_on_sweep", "--saturate sweep", "только у команды response"},
                      UsageCase{"margins_json", "--json x.json margins", "у команды margins нет"}),
    test::ReadableCaseName());

}  // namespace
}  // namespace modalsynth
