// SPDX-License-Identifier: GPL-3.0-or-later
// The response command as a process: its report, its JSON, and metrics that
// agree with an independent computation from the trajectory it writes.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

namespace modalsynth {
namespace {

using nlohmann::json;

// Runs the response command through the shell, reads back the trajectory and the JSON report it
// leaves, and holds one against the other. ReadTrajectory turns the CSV into rows, MetricsFromRows
// works out twelve metrics from them alone, and the parameterised test compares these with the
// report key by key. The other tests pin the shipped file's figures, the refusals and what a fault
// leaves behind. Run has to come before any read, since it makes the files that are read from
// `dir`.
struct Row {
    double t, y, z2, u;
};

// A file that cannot be opened gives empty text, not an error; for the report, json::parse then
// throws and the test fails there.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Row> ReadTrajectory(const std::filesystem::path& csv)
{
    std::istringstream lines(ReadText(csv));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "t,y,z2,u");
    std::vector<Row> rows;
    while (std::getline(lines, line)) {
        double t, y, z2, u;
        char comma;
        std::istringstream fields(line);
        fields >> t >> comma >> y >> comma >> z2 >> comma >> u;
        // Nine digits give back the 32-bit values of the run exactly.
        rows.push_back({static_cast<float>(t), static_cast<float>(y), static_cast<float>(z2), static_cast<float>(u)});
    }
    return rows;
}

// The metrics as their definitions state them, computed here from the rows.
json MetricsFromRows(const std::vector<Row>& rows, double dt)
{
    // Gives the time of a row, without interpolating between rows, and null when y never reaches
    // the level.
    auto firstAt = [&](double level) -> json {
        for (const Row& row : rows)
            if (row.y >= level)
                return row.t;
        return nullptr;
    };
    // Finds the last row outside the band; the run has settled from the row after it. If rows 0 to
    // 9 exist and row 4 is the last outside, the answer is the time of row 5. If row 9 is outside,
    // it is null, since the run ends unsettled; if no row is outside, it is the first row's time.
    auto settling = [&](double band) -> json {
        std::optional<std::size_t> lastOutside;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (std::fabs(1 - rows[i].y) > band)
                lastOutside = i;
        if (!lastOutside)
            return rows.front().t;
        if (*lastOutside + 1 == rows.size())
            return nullptr;
        return rows[*lastOutside + 1].t;
    };
    // Needs at least one row. The extremes of u start from 0, not from the first row, so umax is
    // never below 0 and umin never above it.
    double maxY = rows[0].y, minY = rows[0].y, peakTime = rows[0].t, umax = 0, umin = 0, ise = 0, itae = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // Strictly greater, so of equal peaks the earliest gives peak_time.
        if (row.y > maxY) {
            maxY = row.y;
            peakTime = row.t;
        }
        minY = std::min(minY, row.y);
        umax = std::max(umax, row.u);
        umin = std::min(umin, row.u);
        // The start row is skipped: each pass adds the value at its end times dt, so n passes give
        // n terms, and a run with only the start row gives 0.
        if (i > 0) {
            ise += (1 - row.y) * (1 - row.y) * dt;
            itae += row.t * std::fabs(1 - row.y) * dt;
        }
    }
    const json at10 = firstAt(0.1), at90 = firstAt(0.9);
    // Rise time needs both levels: a run that gets to 0.1 but not to 0.9 has null. Overshoot and
    // undershoot are percentages of the target 1, cut off at 0: a peak of 1.05 gives 5, a lowest y
    // of -0.02 gives 2.
    return {{"rise_time", at10.is_null() || at90.is_null() ? json(nullptr) : json(at90.get<double>() - at10.get<double>())},
            {"settling_time_2", settling(0.02)},
            {"settling_time_5", settling(0.05)},
            {"overshoot_percent", std::max(0.0, maxY - 1) * 100},
            {"undershoot_percent", std::max(0.0, -minY) * 100},
            {"peak", maxY},
            {"peak_time", peakTime},
            {"final_error", 1 - rows.back().y},
            {"ise", ise},
            {"itae", itae},
            {"umax", umax},
            {"umin", umin}};
}

// `end` is the reason the report gives for the run's end, and `status` the exit status that goes
// with it: a run that diverges still exits with 0, while a floating point fault exits with 2.
struct ResponseCase {
    const char* name;
    std::string file;
    const char* alfa;
    int status;
    const char* end;
    auto NameParts() const { return std::tuple(name); }
};

class ResponseCommand : public ::testing::TestWithParam<ResponseCase> {
protected:
    int Run(const std::string& params, const std::string& alfa)
    {
        const std::string command = "LC_ALL=C.UTF-8 '" + std::string(MODALSYNTH_CLI) + "' --params '" + params +
                                    "' --csv '" + (dir.Path() / "rows.csv").string() + "' --json '" +
                                    (dir.Path() / "report.json").string() + "' response '" + alfa + "' >'" +
                                    (dir.Path() / "out").string() + "' 2>'" + (dir.Path() / "err").string() + "'";
        const int raw = std::system(command.c_str());
        // -1 stands for a command that did not exit normally; no case expects it.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    test::TempDir dir;
};

const std::string kShipped = test::kExampleFile;

TEST_P(ResponseCommand, MetricsAgreeWithTheTrajectory)
{
    const ResponseCase& c = GetParam();
    EXPECT_EQ(Run(dir.Write("params.txt", c.file).string(), c.alfa), c.status) << ReadText(dir.Path() / "err");
    const json report = json::parse(ReadText(dir.Path() / "report.json"));
    EXPECT_EQ(report["end"], c.end);
    EXPECT_EQ(report["completed"], std::string(c.end) == "tfinite");
    const std::vector<Row> rows = ReadTrajectory(dir.Path() / "rows.csv");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(report["passes"].get<std::size_t>(), rows.size() - 1);
    // Time starts at 0, so the second row's t is the step. With the start row alone there is no
    // step, and 0 does no harm because the sums then have no terms.
    const double dt = rows.size() > 1 ? rows[1].t : 0;
    const json expected = MetricsFromRows(rows, dt);
    for (const auto& [key, value] : expected.items()) {
        const json& got = report["metrics"][key];
        if (value.is_null()) {
            EXPECT_TRUE(got.is_null()) << key;
        } else {
            ASSERT_TRUE(got.is_number()) << key;
            // Relative for large values and absolute near 0: a metric of 0 may be off by 1e-9, one
            // of 1000 by about 1e-6.
            EXPECT_NEAR(got.get<double>(), value.get<double>(), 1e-9 * (1 + std::fabs(value.get<double>()))) << key;
        }
    }
    // IAE and e exist for a run that completed.
    EXPECT_EQ(report["metrics"]["e"].is_null(), !report["completed"].get<bool>());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseCommand,
    ::testing::Values(
        ResponseCase{"shipped_optimum", kShipped, "13", 0, "tfinite"},
        ResponseCase{"overshoots", kShipped, "30", 0, "tfinite"},
        ResponseCase{"never_settles", "[Data]\nx1=1\nKu=1\npart=1e-2\n[L1P]\na2=1\na1=1\n[Model]\nfactor=10\ntfinite=1\n",
                     "1", 0, "tfinite"},
        ResponseCase{"diverges", kShipped, "50", 0, "diverged"},
        ResponseCase{"part_zero", "[Data]\nx1=1\nKu=1\npart=0\n[L1P]\na2=1\na1=1\n[Model]\nfactor=10\ntfinite=5\n", "2", 2,
                     "Invalid floating point operation"}),
    test::ReadableCaseName());

TEST_F(ResponseCommand, ShippedOptimumHasTheDesignAndTheTruePoles)
{
    ASSERT_EQ(Run(dir.Write("params.txt", kShipped).string(), "13"), 0);
    const json report = json::parse(ReadText(dir.Path() / "report.json"));
    const std::vector<std::string> keys{"alfa", "Ke", "b2", "b1", "completed", "end", "passes", "metrics", "design_poles",
                                        "closed_loop_poles", "true_degree_of_stability", "stable",
                                        "stability_boundary_alfa", "euler_spectral_radius", "failure_cause", "margins",
                                        "parameters",
                                        "parameter_file"};
    std::vector<std::string> got;
    for (const auto& [key, value] : report.items())
        got.push_back(key);
    // nlohmann::json keeps an object's keys in sorted order, so the expected list is sorted to
    // match. A key added to the report or dropped from it fails here.
    std::vector<std::string> sortedKeys = keys;
    std::sort(sortedKeys.begin(), sortedKeys.end());
    EXPECT_EQ(got, sortedKeys);
    EXPECT_EQ(report["Ke"].get<double>(), static_cast<double>(10.985f));  // the stored 32-bit value, exactly
    // e as the sweep has it at alfa 13 (its log: e(13.000)=0.21077), a 32-bit value.
    const double e = report["metrics"]["e"].get<double>();
    EXPECT_EQ(static_cast<double>(static_cast<float>(e)), e);
    EXPECT_NEAR(e, 0.21077, 5e-6);
    ASSERT_EQ(report["design_poles"].size(), 3u);
    for (const json& pole : report["design_poles"])
        EXPECT_EQ(pole, (json{{"re", -13.0}, {"im", 0.0}}));
    int nearPair = 0;
    // Matches the real part and the size of the imaginary part, so both poles of the pair -11.37 ±
    // 1.02j count and the sum must be 2.
    for (const json& pole : report["closed_loop_poles"])
        nearPair += std::fabs(pole["re"].get<double>() + 11.37) < 0.01 && std::fabs(std::fabs(pole["im"].get<double>()) - 1.02) < 0.01;
    EXPECT_EQ(nearPair, 2);
    // Two more than the design's three, since the true loop includes the lags.
    EXPECT_EQ(report["closed_loop_poles"].size(), 5u);
    EXPECT_TRUE(report["stable"].get<bool>());
    EXPECT_NEAR(report["stability_boundary_alfa"].get<double>(), 38.6, 0.05);
    EXPECT_LT(report["euler_spectral_radius"].get<double>(), 1.0);
    const std::string out = ReadText(dir.Path() / "out");
    EXPECT_NE(out.find("Полюса по замыслу: -13.0000 (трехкратный)"), std::string::npos);
    EXPECT_NE(out.find("-11.3666 ± 1.0245j"), std::string::npos);
}

TEST_F(ResponseCommand, TypedAlfaAndFaultsAsInTheCoefficientCommand)
{
    const std::string params = dir.Write("params.txt", kShipped).string();
    EXPECT_EQ(Run(params, "abc"), 1);
    EXPECT_EQ(ReadText(dir.Path() / "err"), "Надо указать степень устойчивости\n«abc» — не число\n");
    // alfa <= 0 is refused before anything is computed, as in the window.
    EXPECT_EQ(Run(params, "0"), 1);
    EXPECT_EQ(ReadText(dir.Path() / "err"), "alfa должна быть больше 0 (дано 0)\n");
    EXPECT_EQ(Run(params, "-5"), 1);
    EXPECT_EQ(ReadText(dir.Path() / "err"), "alfa должна быть больше 0 (дано -5)\n");
    // Ku = 0 divides by zero in the coefficients.
    EXPECT_EQ(Run(dir.Write("ku0.txt", "[Data]\nKu=0\n").string(), "13"), 2);
    EXPECT_EQ(ReadText(dir.Path() / "err"), "Floating point division by zero.\n");
    // 1e39 is a valid number, so it is not refused like "abc", but a 32-bit float ends near
    // 3.4e38; the overflow counts as a fault, with status 2 and not 1.
    EXPECT_EQ(Run(params, "1e39"), 2);
    EXPECT_EQ(ReadText(dir.Path() / "err"), "Floating point overflow.\n");
}

TEST_F(ResponseCommand, PartZeroFaultStillWritesTheReportAndTheStartRow)
{
    const std::string params = dir.Write("params.txt", "[Data]\nx1=1\nKu=1\npart=0\n[L1P]\na2=1\na1=1\n").string();
    EXPECT_EQ(Run(params, "2"), 2);
    EXPECT_EQ(ReadText(dir.Path() / "err"), "Invalid floating point operation.\n");
    const json report = json::parse(ReadText(dir.Path() / "report.json"));
    EXPECT_TRUE(report["euler_spectral_radius"].is_null());
    EXPECT_EQ(report["closed_loop_poles"].size(), 3u);  // degree 3 without the lags
    EXPECT_EQ(ReadText(dir.Path() / "rows.csv"), "t,y,z2,u\n0,0,0,0\n");
}

}  // namespace
}  // namespace modalsynth
