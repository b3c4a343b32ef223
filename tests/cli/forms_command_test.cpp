// SPDX-License-Identifier: GPL-3.0-or-later
// modalsynth-cli forms: one row per pattern, each row's optimum the one
// `sweep` chooses with that pattern in the file; its JSON, CSV and usage.
#include "tests/cli/cli_run.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

namespace modalsynth {
namespace {

using nlohmann::json;

// Runs the forms command as a child process and compares its JSON, CSV and text with each other,
// with fixed expectations and with what the sweep command reports for the same parameters.
// Parameter files and reports go into dir, while the child's standard output and error go into
// streams. GoogleTest builds a new fixture for each test, so no files are shared between tests.
// Within a test every run reuses streams, which works because RunCli returns the text in memory.
class FormsCommand : public ::testing::Test {
protected:
    // Only builds the path as a string, ready to be a command-line argument; it creates no file.
    std::string In(const char* name) const { return (dir.Path() / name).string(); }
    test::TempDir dir, streams;
};

// The expected optimum comes from running sweep once per pattern, not from stored numbers, so a
// change in the calculation passes as long as both commands still agree.
TEST_F(FormsCommand, EachRowsOptimumIsTheSweepsWithThatPattern)
{
    const std::string params = dir.Write("params.txt", test::kExampleFile).string();
    const test::CliOutcome forms = test::RunCli({"--params", params, "--json", In("forms.json"), "--csv",
                                                 In("forms.csv"), "forms"},
                                                streams.Path());
    // This has to stop the test: without a report, FileBytes would return an empty string and
    // json::parse would throw, hiding the program's own message.
    ASSERT_EQ(forms.status, 0) << forms.err;
    EXPECT_EQ(forms.err, "");
    const json rows = json::parse(test::FileBytes(In("forms.json")));
    ASSERT_TRUE(rows.is_array());
    // The loop below indexes names by row, so a wrong number of rows must end the test here. The
    // order is fixed too, and the text and CSV checks rely on it.
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::string> names{"binomial", "butterworth", "itae", "bessel"};
    // nlohmann::json keeps object keys sorted, so this list must be in alphabetical order whatever
    // order the program writes them in. A new key goes in at its sorted place.
    const std::vector<std::string> keys{"best_at_u0_limit",
                                        "c1",
                                        "c2",
                                        "e",
                                        "form",
                                        "gain_margin_db",
                                        "optimum_alfa",
                                        "overshoot_percent",
                                        "parameter_file",
                                        "parameters",
                                        "phase_margin_deg",
                                        "settling_time_5",
                                        "sigma",
                                        "sweep_cut_alfa",
                                        "sweep_cut_by",
                                        "true_degree_of_stability",
                                        "u0_limit_alfa",
                                        "u0_limit_e",
                                        "u0_limit_gain_margin_db",
                                        "u0_limit_overshoot_percent",
                                        "u0_limit_phase_margin_deg",
                                        "u0_limit_rank",
                                        "u0_limit_reason",
                                        "u0_limit_settling_time_5",
                                        "u0_limit_true_degree_of_stability",
                                        "u0_limit_umax",
                                        "umax"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const json& row = rows[i];
        EXPECT_EQ(row["form"], names[i]);
        std::vector<std::string> got;
        for (const auto& [key, value] : row.items())
            got.push_back(key);
        EXPECT_EQ(got, keys);

        // The same parameters with a [Design] section added at the end, so the pattern is the only
        // difference between this sweep and the forms run. The name in the file is the one the
        // JSON row carries in "form".
        const std::string file =
            dir.Write("p_" + names[i] + ".txt", std::string(test::kExampleFile) + "\n[Design]\nform=" + names[i] + "\n")
                .string();
        const std::string sweepJson = In(("sweep_" + names[i] + ".json").c_str());
        const test::CliOutcome sweep = test::RunCli({"--params", file, "--json", sweepJson, "sweep"}, streams.Path());
        ASSERT_EQ(sweep.status, 0) << sweep.err;
        const json swept = json::parse(test::FileBytes(sweepJson));
        // Two nulls would compare equal further down, so the sweep must really have found an
        // optimum for the comparison to mean anything.
        ASSERT_FALSE(swept["optimum"].is_null());
        // Both values come from JSON, so they are compared exactly, unlike e, which is read back
        // from printed text.
        EXPECT_EQ(row["optimum_alfa"], swept["optimum"]["alfa"]);
        EXPECT_EQ(row["u0_limit_alfa"], swept["u0_limit_alfa"]);
        // The sweep's log names the pattern after the echo, except for the binomial one.
        EXPECT_EQ(sweep.out.find("Распределение полюсов: ") != std::string::npos, i != 0);
        // e of the optimum as the sweep prints it.
        const std::string marker = "Минимально возможная ошибка e(";
        const std::size_t at = sweep.out.find(marker);
        ASSERT_NE(at, std::string::npos);
        double alfa = 0, e = 0;
        // The text after the marker has the form "12.5)=0.0123". The result 2 means both numbers
        // were read; alfa is scanned only to get past it to e.
        ASSERT_EQ(std::sscanf(sweep.out.c_str() + at + marker.size(), "%lf)=%lf", &alfa, &e), 2);
        // The tolerance allows for rounding in the printed value: 5e-6 is half a unit in the fifth
        // decimal place.
        EXPECT_NEAR(row["e"].get<double>(), e, 5e-6);
        EXPECT_GE(row["umax"].get<double>(), 0);
        EXPECT_GT(row["true_degree_of_stability"].get<double>(), 0);
    }
    // The patterns differ: Butterworth overshoots, the binomial pattern does not.
    EXPECT_GT(rows[1]["overshoot_percent"].get<double>(), rows[0]["overshoot_percent"].get<double>());

    // The text: the echo, the heading, one line per pattern; the CSV one row per pattern.
    for (const char* name : {"биномиальное (c2=3.0000 c1=3.0000 σ=1.0000):", "Баттерворта (c2=2.0000 c1=2.0000 σ=0.5000):",
                             "ITAE (c2=1.7500 c1=2.1500 σ=0.5210):", "Бесселя (c2=2.4329 c1=2.4662 σ=0.7456):"})
        EXPECT_NE(forms.out.find(std::string("\n") + name + " alfaопт="), std::string::npos) << name << forms.out;
    std::istringstream csv(test::FileBytes(In("forms.csv")));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "form,c2,c1,sigma,optimum_alfa,u0_limit_alfa,e,umax,overshoot_percent,settling_time_5,"
                    "true_degree_of_stability,gain_margin_db,phase_margin_deg,u0_limit_rank,u0_limit_e,"
                    "u0_limit_overshoot_percent,u0_limit_settling_time_5,u0_limit_gain_margin_db,"
                    "u0_limit_phase_margin_deg,u0_limit_true_degree_of_stability,u0_limit_umax,"
                    "sweep_cut_alfa,sweep_cut_by,u0_limit_reason");
    // Counts the data rows and also picks the name each must start with. Searching backwards from
    // position 0 can match only at the start of the line, and at() throws on a fifth row instead
    // of reading past the names.
    int csvRows = 0;
    while (std::getline(csv, line))
        EXPECT_EQ(line.rfind(names.at(csvRows++) + ",", 0), 0u) << line;
    EXPECT_EQ(csvRows, 4);
}

// Ranks the patterns at the largest alfa whose umax stays within u0, then repeats the run with
// settings under which umax never passes u0.
TEST_F(FormsCommand, TheLabVariantIsRankedAtEachPatternsU0Limit)
{
    // With u0=20 and alfa swept from 1 to 30, each pattern passes the limit somewhere inside the
    // range, so no row has a reason for a missing limit.
    const std::string lab = "[Data]\nx1=1\nKu=4\npart=0.01\nu0=20\n[L1P]\na2=0.05\na1=0.6\n"
                            "[alfa]\nalfa1=1\nalfa2=30\nalfastep=0.5\n[Model]\nfactor=10\ntfinite=8\n";
    const std::string params = dir.Write("lab.txt", lab).string();
    const test::CliOutcome forms = test::RunCli({"--params", params, "--json", In("forms.json"), "--csv",
                                                 In("forms.csv"), "forms"},
                                                streams.Path());
    ASSERT_EQ(forms.status, 0) << forms.err;
    const json rows = json::parse(test::FileBytes(In("forms.json")));
    ASSERT_EQ(rows.size(), 4u);
    // The sweep moves in steps of 0.5, so 11.69 lies between the grid points 11.5 and 12: the
    // limit is refined to four significant digits and not taken from the grid.
    EXPECT_EQ(rows[0]["u0_limit_alfa"], 11.69);
    // The places follow e at the limit; the text lists the patterns in that order.
    std::vector<std::pair<int, double>> places;
    for (const json& row : rows) {
        EXPECT_TRUE(row["u0_limit_reason"].is_null());
        EXPECT_LE(row["u0_limit_umax"].get<double>(), 20.0);
        places.emplace_back(row["u0_limit_rank"].get<int>(), row["u0_limit_e"].get<double>());
    }
    // Row numbers sorted by e, so order[0] is the row that must hold rank 1. Were e 0.4, 0.1, 0.3,
    // 0.2, order would become 1, 3, 2, 0 and the rows would need ranks 4, 1, 3, 2.
    std::vector<std::size_t> order{0, 1, 2, 3};
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return places[a].second < places[b].second; });
    // The names used in the text, in the same row order as the JSON, since order holds row
    // numbers.
    const std::vector<std::string> names{"биномиальное", "Баттерворта", "ITAE", "Бесселя"};
    std::size_t at = forms.out.find("\nПри наибольшей alfa из 4 значащих цифр с umax ≤ u0, по возрастанию e");
    ASSERT_NE(at, std::string::npos) << forms.out;
    for (std::size_t place = 0; place < order.size(); ++place) {
        EXPECT_EQ(places[order[place]].first, static_cast<int>(place) + 1);
        const std::string line = "\n" + std::to_string(place + 1) + ". " + names[order[place]] + ": alfa(u0)=";
        // Each search starts where the previous line was found, so the lines must be present and
        // also appear in rank order after the heading.
        const std::size_t found = forms.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << forms.out;
        at = found;
    }

    // Without a crossing: nulls and the reason, in the JSON, the CSV and the text.
    std::string neverText = lab;
    // The lengths 5 and 8 cover "u0=20" and "alfa2=30" exactly. A higher limit and a shorter sweep
    // together keep umax below u0 from alfa 1 to 6.
    neverText.replace(neverText.find("u0=20"), 5, "u0=1000").replace(neverText.find("alfa2=30"), 8, "alfa2=6");
    const std::string never = dir.Write("never.txt", neverText).string();
    const test::CliOutcome none = test::RunCli({"--params", never, "--json", In("none.json"), "--csv",
                                                In("none.csv"), "forms"},
                                               streams.Path());
    ASSERT_EQ(none.status, 0) << none.err;
    // A missing limit is a normal result: the run ends with status 0 and each row gives nulls with
    // the reason.
    for (const json& row : json::parse(test::FileBytes(In("none.json")))) {
        EXPECT_TRUE(row["u0_limit_e"].is_null());
        EXPECT_TRUE(row["u0_limit_rank"].is_null());
        EXPECT_EQ(row["u0_limit_reason"], "umax не превышает u0 на всем переборе");
    }
    EXPECT_NE(none.out.find("\nITAE: нет (umax не превышает u0 на всем переборе)"), std::string::npos) << none.out;
    std::istringstream csv(test::FileBytes(In("none.csv")));
    std::string line;
    // The first getline skips the header and the second reads the binomial row.
    std::getline(csv, line);
    std::getline(csv, line);
    // Nine commas enclose eight empty fields, from u0_limit_overshoot_percent to sweep_cut_by,
    // before the quoted reason. So the row must also show that its sweep was not cut short. A new
    // column among these changes the count.
    EXPECT_TRUE(line.ends_with(",,,,,,,,,\"umax не превышает u0 на всем переборе\"")) << line;
}

// The best pattern at the u0 limit is named, a sweep cut short shows where
// and why (as `sweep --json` reports its failed run), and the JSON carries
// the shape, the margins and the parameters read.
TEST_F(FormsCommand, BestPatternAndCutSweepsAreNamed)
{
    const std::string lab = "[Data]\nx1=1\nKu=4\npart=0.01\nu0=20\n[L1P]\na2=0.05\na1=0.6\n"
                            "[alfa]\nalfa1=1\nalfa2=30\nalfastep=0.5\n[Model]\nfactor=10\ntfinite=8\n";
    const std::string params = dir.Write("lab.txt", lab).string();
    const test::CliOutcome forms = test::RunCli({"--params", params, "--json", In("forms.json"), "forms"}, streams.Path());
    ASSERT_EQ(forms.status, 0) << forms.err;
    const json rows = json::parse(test::FileBytes(In("forms.json")));
    const std::vector<std::string> names{"биномиальное", "Баттерворта", "ITAE", "Бесселя"};
    // The best row is worked out here from e alone, not from the reported rank. The strict
    // comparison keeps the earlier row on a tie.
    std::size_t best = 0;
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i]["u0_limit_e"].get<double>() < rows[best]["u0_limit_e"].get<double>())
            best = i;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Checked for every row, so exactly one may carry the mark.
        EXPECT_EQ(rows[i]["best_at_u0_limit"], i == best) << i;
        EXPECT_EQ(rows[i]["parameter_file"], params);
        EXPECT_EQ(rows[i]["parameters"]["Ku"], 4.0);
    }
    // The binomial pattern's shape, (s + w)^3: c2 = c1 = 3, all poles at -w.
    EXPECT_EQ(rows[0]["c2"], 3.0);
    EXPECT_EQ(rows[0]["c1"], 3.0);
    EXPECT_EQ(rows[0]["sigma"], 1.0);
    EXPECT_NE(forms.out.find("\nЛучшее распределение при umax = u0 (наименьшая e): " + names[best] + " (e="),
              std::string::npos)
        << forms.out;

    // One integration step per lag time constant: the simulation diverges within the range.
    std::string coarse = lab;
    // The length 9 covers "factor=10" whole; the rest of the lab file stays as it was.
    coarse.replace(coarse.find("factor=10"), 9, "factor=1");
    const std::string cut = dir.Write("coarse.txt", coarse).string();
    const test::CliOutcome cutForms =
        test::RunCli({"--params", cut, "--json", In("cut.json"), "--csv", In("cut.csv"), "forms"}, streams.Path());
    ASSERT_EQ(cutForms.status, 0) << cutForms.err;
    // Row 0 is the binomial pattern. It is copied out of the parsed array, which is gone at the
    // end of this statement.
    const json cutRow = json::parse(test::FileBytes(In("cut.json")))[0];
    // The file has no [Design] section, so sweep uses the binomial pattern and its failed run is
    // the one row 0 must describe.
    const test::CliOutcome sweep = test::RunCli({"--params", cut, "--json", In("sweep.json"), "sweep"}, streams.Path());
    const json failed = json::parse(test::FileBytes(In("sweep.json")))["failed_run"];
    // A null here would mean the sweep was not cut short, leaving no alfa or cause to compare
    // with.
    ASSERT_FALSE(failed.is_null());
    EXPECT_EQ(cutRow["sweep_cut_alfa"], failed["alfa"]);
    EXPECT_EQ(cutRow["sweep_cut_by"], failed["cause"]);
    EXPECT_NE(cutForms.out.find("\nПеребор оборван: биномиальное при alfa="), std::string::npos) << cutForms.out;
    std::istringstream csv(test::FileBytes(In("cut.csv")));
    std::string header, first;
    std::getline(csv, header);
    std::getline(csv, first);
    EXPECT_TRUE(header.ends_with(",sweep_cut_alfa,sweep_cut_by,u0_limit_reason")) << header;
    // The commas on both sides make the cause a whole CSV field, written without quotes.
    EXPECT_NE(first.find("," + failed["cause"].get<std::string>() + ","), std::string::npos) << first;
}

// A pattern given by its own c2 and c1 is added after the four built-in ones and replaces none of
// them.
TEST_F(FormsCommand, ACustomPatternIsAFifthRow)
{
    const std::string params =
        dir.Write("params.txt", std::string(test::kExampleFile) + "\n[Design]\nform=custom\nc2=2.2\nc1=2.4\n").string();
    const test::CliOutcome forms = test::RunCli({"--params", params, "--json", In("forms.json"), "forms"}, streams.Path());
    ASSERT_EQ(forms.status, 0) << forms.err;
    const json rows = json::parse(test::FileBytes(In("forms.json")));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4]["form"], "custom");
    // The search text ends before sigma, which the parameter file does not give, so only the two
    // coefficients and their four decimals are checked.
    EXPECT_NE(forms.out.find("\nпользовательское (c2=2.2000 c1=2.4000"), std::string::npos) << forms.out;
    // The echo names the file's pattern.
    EXPECT_NE(forms.out.find("Распределение полюсов: пользовательское"), std::string::npos);
}

// A file that leads to no optimum is not an error: the status is 0, all four rows are written, and
// the results that depend on an optimum are null.
TEST_F(FormsCommand, NoOptimumGivesNulls)
{
    // alfa1 = alfa2: nothing is swept.
    const std::string params = dir.Write("params.txt", "[Data]\nKu=2\n").string();
    const test::CliOutcome forms = test::RunCli({"--params", params, "--json", In("forms.json"), "forms"}, streams.Path());
    ASSERT_EQ(forms.status, 0) << forms.err;
    const json rows = json::parse(test::FileBytes(In("forms.json")));
    ASSERT_EQ(rows.size(), 4u);
    for (const json& row : rows)
        for (const char* key : {"optimum_alfa", "u0_limit_alfa", "e", "umax", "overshoot_percent", "settling_time_5",
                                "true_degree_of_stability"})
            EXPECT_TRUE(row[key].is_null()) << key;
}

// Status 64 is EX_USAGE of sysexits.h. The three cases are an operand too many and the two picture
// options, which forms does not take.
TEST_F(FormsCommand, UsageIsRefusedWithStatus64)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"forms", "extra"}, std::vector<std::string>{"--png", In("x.png"), "forms"},
          std::vector<std::string>{"--svg", In("x.svg"), "forms"}}) {
        const test::CliOutcome outcome = test::RunCli(args, streams.Path());
        EXPECT_EQ(outcome.status, 64);
        EXPECT_NE(outcome.err.find("Usage:"), std::string::npos);
    }
    // A refused command must not leave behind the picture it was asked for.
    EXPECT_FALSE(std::filesystem::exists(In("x.png")));
}

}  // namespace
}  // namespace modalsynth
