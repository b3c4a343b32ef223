// SPDX-License-Identifier: GPL-3.0-or-later
// Why a run failed: the loop beyond its stability boundary, or a stable loop
// whose Euler simulation diverges because factor is too small.
#include "analysis/design_analysis.h"
#include "tests/model/reference_run.h"
#include "report/report_text.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace modalsynth {
namespace {

struct CauseCase {
    const char* name;
    int factor;
    float alfa;
    analysis::FailureCause cause;
    const char* line;  // the report's line on the cause; nullptr: none
    auto NameParts() const { return std::tuple(name); }
};

class FailureCause : public ::testing::TestWithParam<CauseCase> {};

// The shipped plant, whose loop with the lags is stable below alfa = 38.60.
TEST_P(FailureCause, NamedInTheReport)
{
    const CauseCase& c = GetParam();
    const reference::Plant plant{1, 2, 0.01f, 0.01f, 0.2f, c.factor, 5};
    ModelParameters model;
    model.x1 = plant.x1;
    model.Ku = plant.Ku;
    model.part = plant.part;
    model.a2 = plant.a2;
    model.a1 = plant.a1;
    model.factor = plant.factor;
    model.dt = plant.part / static_cast<float>(plant.factor);
    model.tfinite = plant.tfinite;

    const analysis::DesignReport report = analysis::AnalyseDesign(model, c.alfa);
    EXPECT_EQ(report.completed, reference::Simulate(plant, c.alfa).completed);
    EXPECT_EQ(report.stable, c.alfa < 38.60f);
    EXPECT_EQ(report.failureCause, c.cause);

    std::vector<std::string> causeLines;
    for (const std::string& line : analysis::ReportLines(report))
        if (line.starts_with("Причина:"))
            causeLines.push_back(line);
    EXPECT_EQ(causeLines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FailureCause,
    ::testing::Values(CauseCase{"factor_too_small", 1, 20, analysis::FailureCause::UnstableSimulation,
                                "Причина: контур устойчив, расходится моделирование (увеличьте factor)"},
                      CauseCase{"alfa_beyond_the_boundary", 10, 50, analysis::FailureCause::UnstableLoop,
                                "Причина: неустойчив сам контур"},
                      CauseCase{"stable", 10, 13, analysis::FailureCause::None, nullptr}),
    test::ReadableCaseName());

}  // namespace
}  // namespace modalsynth
