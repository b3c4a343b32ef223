// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/loop_margins.h"
#include "analysis/sweep_summary.h"
#include "model/pole_pattern.h"
#include "params/parameter_snapshot.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace modalsynth::analysis {

// The figures of one alfa of a variant: its sweep point and the margins of
// the loop broken at the plant input.
struct AlfaAnswer {
    float alfa = 0;
    std::optional<double> e, umax;
    std::optional<double> gainMarginDb, phaseMarginDeg, delayMargin, sensitivityPeak;
};

// The answers of one parameter file, each as the single command that shows
// it computes it: the sweep's optimum with its coefficients, the admissible
// point and the checks (sweep --json), the stability boundary (response), the
// margins (margins) and the best pattern at the u0 limit (forms).
struct AnswerRow {
    std::filesystem::path file;
    std::string sha256;   // of the file's bytes as read
    std::string valuesSha256;  // of the values the reader takes (ValuesSha256): the variant's identity
    std::string variant;  // [Report] variant, as the report shows it
    std::optional<AlfaAnswer> optimum;
    std::optional<double> Ke, b2, b1;   // at the optimum
    std::optional<AlfaAnswer> admissible;
    std::optional<double> admissibleKe, admissibleB2, admissibleB1;  // at the admissible point
    std::optional<double> u0LimitAlfa;
    std::optional<float> eulerDivergenceAlfa;
    std::optional<double> stabilityBoundary;
    std::optional<PoleForm> bestForm;   // the first of those placed first by e at the u0 limit
    std::optional<double> bestFormE;
};

// The figures of a swept point with the margins there (none: not computed).
AlfaAnswer AnswerAt(const SweptPoint& point, const std::optional<LoopMargins>& margins);

// The answers of the file as read in `snapshot`. Throws what reading the
// parameters throws (a value beyond the float range, a fault of dt).
AnswerRow ComputeAnswerRow(const std::shared_ptr<const ParameterSnapshot>& snapshot);

}  // namespace modalsynth::analysis
