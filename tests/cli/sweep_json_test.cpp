// SPDX-License-Identifier: GPL-3.0-or-later
// sweep --json: the points the sweep plotted (against its --csv output), the
// optimum (against its log line), the exact u0 limit, the Euler check and the
// parameters read.
#include "tests/cli/cli_run.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <sstream>

namespace modalsynth {
namespace {

using nlohmann::json;

// The student's assignment: its sweep ends in a diverging run before alfa2.
const std::string kStudentFile =
    "[Data]\nx1=1\nf0=0.5\nKu=1.5\nKf=1\npart=0.02\nu0=8\n[L1P]\na2=0.02\na1=0.3\n"
    "[alfa]\nalfa1=2\nalfa2=20\nalfastep=0.25\n[Model]\nfactor=10\ntfinite=5\n";

struct CsvPoint {
    float alfa, e, umax;
};

std::vector<CsvPoint> ReadPointsCsv(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "alfa,e,umax,u0");
    std::vector<CsvPoint> points;
    while (std::getline(lines, line)) {
        double alfa, e, umax;
        char comma;
        std::istringstream fields(line);
        fields >> alfa >> comma >> e >> comma >> umax;
        points.push_back({static_cast<float>(alfa), static_cast<float>(e), static_cast<float>(umax)});
    }
    return points;
}

float AsFloat(const json& value)
{
    return static_cast<float>(value.get<double>());
}

class SweepJson : public ::testing::Test {
protected:
    // Runs `sweep` on the file with the extra options; the outcome.
    test::CliOutcome Sweep(const std::string& parameters, const std::vector<std::string>& options)
    {
        std::vector<std::string> args{"--params", dir.Write("params.txt", parameters).string()};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("sweep");
        return test::RunCli(args, streams.Path());
    }
    std::string In(const char* name) const { return (dir.Path() / name).string(); }

    test::TempDir dir, streams;
};

TEST_F(SweepJson, StudentFileHasThePointsTheOptimumTheLimitsAndTheParameters)
{
    const test::CliOutcome run = Sweep(kStudentFile, {"--json", In("sweep.json")});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(Sweep(kStudentFile, {"--csv", In("sweep.csv")}).status, 0);
    const json sweep = json::parse(test::FileBytes(In("sweep.json")));

    std::vector<std::string> keys;
    for (const auto& [key, value] : sweep.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"admissible", "cut_short", "e_minimum_at_range_end", "euler_divergence_alfa",
                                              "failed_run", "optimum", "optimum_exceeds_u0", "optimum_umax",
                                              "parameter_file", "parameters", "points", "u0_exceeded",
                                              "u0_limit_alfa"}));

    // One point per swept alfa: 2, 2.25, ... 19.75 (each exact in 32 bits).
    const json& points = sweep["points"];
    ASSERT_EQ(points.size(), 72u);
    const std::vector<CsvPoint> plotted = ReadPointsCsv(test::FileBytes(In("sweep.csv")));
    ASSERT_FALSE(plotted.empty());
    ASSERT_LT(plotted.size(), points.size());  // the sweep stops at a diverging run
    // It stops on its umax bound before alfa2: cut short at its last point.
    EXPECT_GT(plotted.back().umax, 1000.0f);
    EXPECT_EQ(sweep["cut_short"], (json{{"alfa", plotted.back().alfa}, {"reason", "umax_bound"}}));
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        const json& point = points[i];
        EXPECT_EQ(point["alfa"].get<double>(), 2 + 0.25 * static_cast<double>(i));
        EXPECT_EQ(point["completed"].get<bool>(), i < plotted.size());
        if (i < plotted.size()) {
            EXPECT_EQ(AsFloat(point["alfa"]), plotted[i].alfa);
            EXPECT_EQ(AsFloat(point["e"]), plotted[i].e);
            EXPECT_EQ(AsFloat(point["umax"]), plotted[i].umax);
        } else {
            EXPECT_TRUE(point["e"].is_null());
            EXPECT_TRUE(point["umax"].is_null());
        }
        EXPECT_GT(point["euler_spectral_radius"].get<double>(), 0.0);
    }
    // The radius exceeds 1 first at 18.5: those before it are within 1.
    EXPECT_LE(points[65]["euler_spectral_radius"].get<double>(), 1.0);
    EXPECT_GT(points[66]["euler_spectral_radius"].get<double>(), 1.0);
    EXPECT_EQ(sweep["euler_divergence_alfa"].get<double>(), 18.5);
    EXPECT_NEAR(sweep["u0_limit_alfa"].get<double>(), 8.434, 0.0005);

    // The optimum as the log line prints it.
    const std::string marker = "Для оптимальной степени устойчивости ";
    const std::size_t at = run.out.find(marker);
    ASSERT_NE(at, std::string::npos) << run.out;
    double alfa = 0, ke = 0, b2 = 0, b1 = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str() + at + marker.size(), "alfaопт=%lf Ke=%lf b2=%lf b1=%lf", &alfa, &ke, &b2, &b1),
              4);
    const json& optimum = sweep["optimum"];
    EXPECT_NEAR(optimum["alfa"].get<double>(), alfa, 5e-6);
    EXPECT_NEAR(optimum["Ke"].get<double>(), ke, 5e-6);
    EXPECT_NEAR(optimum["b2"].get<double>(), b2, 5e-11);
    EXPECT_NEAR(optimum["b1"].get<double>(), b1, 5e-11);

    EXPECT_EQ(sweep["parameters"], (json{{"x1", 1}, {"f0", 0.5}, {"Ku", 1.5}, {"Kf", 1}, {"part", 0.02}, {"u0", 8},
                                         {"a2", 0.02}, {"a1", 0.3}, {"alfa1", 2}, {"alfa2", 20}, {"alfastep", 0.25},
                                         {"factor", 10}, {"tfinite", 5}}));
    EXPECT_EQ(sweep["parameter_file"], In("params.txt"));
}

TEST_F(SweepJson, NullWhereThereIsNothing)
{
    // u0 never reached and a fine step: no limit and no divergence.
    std::string file = test::kExampleFile;
    file.replace(file.find("u0=10"), 5, "u0=1e6");
    file.replace(file.find("factor=10"), 9, "factor=40");
    ASSERT_EQ(Sweep(file, {"--json", In("sweep.json")}).status, 0);
    const json sweep = json::parse(test::FileBytes(In("sweep.json")));
    EXPECT_TRUE(sweep["u0_limit_alfa"].is_null());
    EXPECT_TRUE(sweep["euler_divergence_alfa"].is_null());
    EXPECT_FALSE(sweep["optimum"].is_null());
    for (const json& point : sweep["points"])
        EXPECT_TRUE(point["completed"].get<bool>());
}

TEST_F(SweepJson, DefaultsWithoutAFileHaveNoParameterFile)
{
    // A copy of the program where no parameter file is found: beside it, for
    // the user, or shipped.
    const std::filesystem::path copy = dir.Path() / "bin" / "modalsynth-cli";
    std::filesystem::create_directory(dir.Path() / "bin");
    std::filesystem::copy_file(MODALSYNTH_CLI, copy);
    const test::CliOutcome run = test::CliProcess({"--json", In("sweep.json"), "sweep"}, streams.Path(),
                                                  {"XDG_CONFIG_HOME=" + In("config")}, copy.string())
                                     .Wait();
    ASSERT_EQ(run.status, 0) << run.err;
    const json sweep = json::parse(test::FileBytes(In("sweep.json")));
    EXPECT_TRUE(sweep["parameter_file"].is_null());
    EXPECT_EQ(sweep["parameters"]["alfa1"], 0.1);
    EXPECT_EQ(sweep["parameters"]["factor"], 10);
    EXPECT_EQ(sweep["points"], json::array());  // alfa1 = alfa2: nothing swept
    EXPECT_TRUE(sweep["optimum"].is_null());
}

TEST_F(SweepJson, ResponseJsonHasTheParametersRead)
{
    const std::string params = dir.Write("params.txt", kStudentFile).string();
    ASSERT_EQ(test::RunCli({"--params", params, "--json", In("response.json"), "response", "8.25"}, streams.Path()).status,
              0);
    const json response = json::parse(test::FileBytes(In("response.json")));
    EXPECT_EQ(response["parameter_file"], params);
    EXPECT_EQ(response["parameters"]["Ku"], 1.5);
    EXPECT_EQ(response["parameters"]["tfinite"], 5);
    EXPECT_EQ(response["parameters"].size(), 13u);
}

}  // namespace
}  // namespace modalsynth
