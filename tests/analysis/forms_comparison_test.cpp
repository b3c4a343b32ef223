// The comparison's marks and the patterns it compares.
#include "forms_comparison.h"

#include <gtest/gtest.h>

#include <cstring>

namespace modalsynth {
namespace {

using analysis::FormColumn;
using analysis::FormRow;

const FormColumn& Column(const char* key)
{
    for (const FormColumn& column : analysis::kFormColumns)
        if (std::strcmp(column.key, key) == 0)
            return column;
    throw std::logic_error(key);
}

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
    model.form = PoleForm::Custom;
    EXPECT_EQ(analysis::ComparedForms(model).size(), 5u);
    EXPECT_EQ(analysis::ComparedForms(model).back(), PoleForm::Custom);
    model.form = PoleForm::Itae;
    EXPECT_EQ(analysis::ComparedForms(model).size(), 4u);
}

}  // namespace
}  // namespace modalsynth
