// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison's marks and the patterns it compares; the comparison at
// each pattern's u0 limit, checked by running the limits.
#include "analysis/forms_comparison.h"
#include "tests/model/reference_run.h"
#include "tests/support/test_support.h"
#include "analysis/u0_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace modalsynth {
namespace {

using analysis::FormColumn;
using analysis::FormRow;

// Searches the form columns first and the limit columns second, so a key found in both tables
// resolves to the form column. An unknown key throws, which makes a renamed column fail the test
// at once instead of handing back a null or a wrong column.
const FormColumn& Column(const char* key)
{
    for (const FormColumn& column : analysis::kFormColumns)
        if (std::strcmp(column.key, key) == 0)
            return column;
    for (const FormColumn& column : analysis::kLimitColumns)
        if (std::strcmp(column.key, key) == 0)
            return column;
    throw std::logic_error(key);
}

// Fixture of four partly filled rows. Figures not set here stay without a value, so the marking
// also has to skip gaps: row 3 has no e, and row 2 has nothing but e.
std::vector<FormRow> Rows()
{
    std::vector<FormRow> rows(4);
    rows[0].e = 0.5;
    rows[1].e = 0.2;
    rows[2].e = 0.2;  // a tie: both marked
    rows[0].trueDegreeOfStability = 9;
    rows[1].trueDegreeOfStability = 12;
    rows[3].trueDegreeOfStability = 3;
    rows[0].phaseMarginDeg = -5;
    rows[1].phaseMarginDeg = 40;
    rows[0].optimumAlfa = 13;
    return rows;
}

// The direction of "best" depends on the column. For e the smallest wins, so 0.2 beats 0.5 in rows
// 1 and 2; for the degree of stability the largest wins, so 12 in row 1 beats 9 and 3.
TEST(FormsComparison, MarksTheBestOfEachColumnEitherWay)
{
    const std::vector<FormRow> rows = Rows();
    EXPECT_EQ(analysis::BestRows(rows, Column("e")), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(analysis::BestRows(rows, Column("true_degree_of_stability")), (std::vector<std::size_t>{1}));
    EXPECT_EQ(analysis::BestRows(rows, Column("phase_margin_deg")), (std::vector<std::size_t>{1}));
    EXPECT_TRUE(analysis::BestRows(rows, Column("umax")).empty());           // no values
    EXPECT_TRUE(analysis::BestRows(rows, Column("optimum_alfa")).empty());   // not a figure of merit
}

TEST(FormsComparison, TheJsonKeysAreTheIssuesList)
{
    // The vectors are compared element by element, so the order of the JSON columns is pinned as
    // well as their names.
    std::vector<std::string> keys;
    for (const FormColumn& column : analysis::kFormColumns)
        if (column.inJson)
            keys.push_back(column.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"optimum_alfa", "u0_limit_alfa", "e", "umax", "overshoot_percent",
                                              "settling_time_5", "true_degree_of_stability"}));
}

TEST(FormsComparison, ComparesTheCustomPatternOnlyWhenChosen)
{
    ModelParameters model;
    EXPECT_EQ(analysis::ComparedForms(model), (std::vector<PoleForm>{PoleForm::Binomial, PoleForm::Butterworth,
                                                                     PoleForm::Itae, PoleForm::Bessel}));
    // The custom pattern is appended after the four standard ones, whose places therefore don't
    // shift when it is chosen.
    model.form = PoleForm::Custom;
    EXPECT_EQ(analysis::ComparedForms(model).size(), 5u);
    EXPECT_EQ(analysis::ComparedForms(model).back(), PoleForm::Custom);
    model.form = PoleForm::Itae;
    EXPECT_EQ(analysis::ComparedForms(model).size(), 4u);
}

// The lab variant of the issue, with the limit u0 and the sweep's bound alfa2 given.
std::string LabFile(const std::string& u0, const std::string& alfa2)
{
    // The plant, factor and tfinite here are repeated as literals in the reference run of the
    // ranking test; change both together or its exact comparisons fail.
    return "[Data]\nx1=1\nf0=0.5\nKu=4\nKf=1\npart=0.01\nu0=" + u0 + "\n[L1P]\na2=0.05\na1=0.6\n[alfa]\nalfa1=1\nalfa2=" +
           alfa2 + "\nalfastep=0.5\n[Model]\nfactor=10\ntfinite=8\n";
}

// The caller's model must come back holding the lab file's parameters, because the ranking test
// reruns patterns with it. The temporary directory has to outlive the CompareForms call, which is
// given a path inside it.
std::vector<FormRow> CompareLab(const std::string& u0, ModelParameters& model, const std::string& alfa2 = "30")
{
    const test::TempDir dir;
    const std::filesystem::path file = dir.Write("lab.txt", LabFile(u0, alfa2));
    const auto text = std::make_shared<const ParameterSnapshot>(ReadParameterSnapshot(file));
    return analysis::CompareForms(file, text, model, false, 2);
}

TEST(FormsComparison, RanksThePatternsByEAtEachOnesU0Limit)
{
    ModelParameters model;
    const std::vector<FormRow> rows = CompareLab("20", model);
    ASSERT_EQ(rows.size(), 4u);
    std::vector<double> limitErrors;
    for (const FormRow& row : rows) {
        // Names the pattern in failure messages; the key table is indexed by the enum's value, so
        // both must keep the same order.
        SCOPED_TRACE(kPoleFormKeys[static_cast<std::size_t>(row.form)]);
        ASSERT_TRUE(row.u0LimitAlfa);
        ASSERT_TRUE(row.atLimit);
        EXPECT_FALSE(row.noLimitReason);
        // The limit by running it: four significant digits, umax ≤ u0 there
        // and beyond u0 one unit of the fourth digit up.
        const double limit = *row.u0LimitAlfa;
        // One unit of the fourth significant digit. For 11.69 the floor of log10 is 1, so the unit
        // is 10^-2 = 0.01 and limit / unit is 1169, a whole number.
        const double unit = std::pow(10.0, std::floor(std::log10(limit)) - 3);
        EXPECT_NEAR(limit / unit, std::round(limit / unit), 1e-6);
        ModelParameters pattern = model;
        pattern.form = row.form;
        const std::optional<float> umax = analysis::SweepUmax(pattern, static_cast<float>(limit));
        ASSERT_TRUE(umax);
        EXPECT_LE(*umax, 20.0f);
        EXPECT_EQ(row.atLimit->umax, static_cast<double>(*umax));
        const std::optional<float> above = analysis::SweepUmax(pattern, static_cast<float>(limit + unit));
        // A run that yields no umax counts as beyond the limit too.
        EXPECT_TRUE(!above || *above > 20.0f);
        // Nearer u0 than the sweep's optimum, which breaks it.
        EXPECT_GT(row.umax.value(), 20.0);
        limitErrors.push_back(row.atLimit->e.value());
    }
    // The binomial row against the reference run written out for the tests.
    const reference::Run binomial =
        reference::Simulate({1, 4, 0.01f, 0.05f, 0.6f, 10, 8}, static_cast<float>(*rows[0].u0LimitAlfa));
    // Row 0 is the binomial pattern because ComparedForms lists it first.
    EXPECT_DOUBLE_EQ(*rows[0].u0LimitAlfa, 11.69);
    EXPECT_EQ(rows[0].atLimit->e, static_cast<double>(binomial.e));
    EXPECT_EQ(rows[0].atLimit->umax, static_cast<double>(binomial.umax));
    // Places by e at the limit: 1 the smallest.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Counting the strictly smaller errors gives equal errors the same place: 0.3, 0.1, 0.2,
        // 0.4 would rank 3, 1, 2, 4. It relies on limitErrors being in row order.
        const auto smaller = std::count_if(limitErrors.begin(), limitErrors.end(), [&](double e) { return e < limitErrors[i]; });
        EXPECT_EQ(rows[i].limitRank, static_cast<int>(smaller) + 1) << i;
    }
    EXPECT_EQ(analysis::BestRows(rows, Column("u0_limit_e")).size(), 1u);
}

TEST(FormsComparison, APatternWithoutAU0LimitSaysWhy)
{
    struct Case {
        const char* u0;
        const char* alfa2;
        const char* reason;
    };
    // umax stays below 1000 up to alfa 6; beyond 1000 the sweep stops, as a
    // diverging run stops it.
    for (const Case& c : {Case{"1000", "6", "umax не превышает u0 на всем переборе"},
                          Case{"0.001", "30", "umax > u0 уже при первой alfa перебора"},
                          Case{"1e6", "30", "перебор окончен до превышения u0"}}) {
        SCOPED_TRACE(c.u0);
        ModelParameters model;
        for (const FormRow& row : CompareLab(c.u0, model, c.alfa2)) {
            // The limit, its figures and its rank are absent together, and the reason takes their
            // place; a row with a limit has no reason.
            EXPECT_FALSE(row.u0LimitAlfa);
            EXPECT_FALSE(row.atLimit);
            EXPECT_FALSE(row.limitRank);
            EXPECT_EQ(row.noLimitReason, c.reason);
            for (const FormColumn& column : analysis::kLimitColumns)
                EXPECT_FALSE(column.value(row)) << column.key;
        }
    }
}

}  // namespace
}  // namespace modalsynth
