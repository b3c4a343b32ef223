// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"
#include "params/parameter_snapshot.h"
#include "model/pole_pattern.h"
#include "analysis/step_metrics.h"
#include "analysis/sweep_summary.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace modalsynth::analysis {

// A design's figures: its run (e, umax, overshoot, settling time), its true
// poles and the margins of the loop broken at the plant input.
struct DesignFigures {
    std::optional<double> e;
    std::optional<double> umax;
    std::optional<double> overshootPercent;
    std::optional<double> settlingTime5;
    std::optional<double> trueDegreeOfStability;  // with the two lags
    std::optional<double> gainMarginDb;           // where the loop has one
    std::optional<double> phaseMarginDeg;
};

// One pole pattern on the parameter file's plant and sweep.
struct FormRow {
    PoleForm form = PoleForm::Binomial;
    PatternShape shape{3, 3};
    double sigma = 1;                       // SlowestDecay of the shape
    std::optional<float> optimumAlfa;       // the sweep's own rule, as `sweep` with this form chooses
    std::optional<double> u0LimitAlfa;      // where umax reaches u0 exactly (U0LimitAlfa)
    // At the optimum:
    std::optional<double> e;                // the sweep's e of the optimum
    std::optional<double> umax;
    std::optional<double> overshootPercent;
    std::optional<double> settlingTime5;
    std::optional<double> trueDegreeOfStability;  // with the two lags
    std::optional<double> gainMarginDb;           // of the plant-input loop, where it has one
    std::optional<double> phaseMarginDeg;
    // The step response at the u0-limit alfa, when asked for and there is one.
    std::vector<TrajectoryRow> limitResponse;
    // At the u0-limit alfa, where there is one; else why there is none.
    std::optional<DesignFigures> atLimit;
    std::optional<std::string> noLimitReason;
    // The place by e at the u0 limit among the rows that have one (1 the
    // smallest e; ties share a place).
    std::optional<int> limitRank;
    // The run that ended this pattern's sweep before alfa2, if one did.
    std::optional<FailedRun> sweepCut;
};

// The patterns compared: the four standard ones, and the custom one when the
// parameters choose it.
std::vector<PoleForm> ComparedForms(const ModelParameters& model);

// Every compared pattern on the parameter file's text `text` (read once for
// all of them), each computed by the sweep exactly as the command runs it with
// that form, on up to `workers` threads. `model` gets the parameters as read
// (the file's own form). Throws what the reading throws, and RunCancelled on a
// stop request.
std::vector<FormRow> CompareForms(const std::filesystem::path& parameterFile,
                                  const std::shared_ptr<const ParameterSnapshot>& text, ModelParameters& model,
                                  bool withLimitResponses, unsigned workers, std::stop_token cancel = {});

// The comparison's columns after the pattern, described once for the
// command line's text, CSV and JSON and for the window's table.
struct FormColumn {
    enum class Best { None, Smaller, Larger };
    const char* key;      // CSV and JSON
    const char* heading;  // the window's table, Russian
    const char* label;    // the command line's text, before the value
    int decimals;
    const char* unit;
    std::optional<double> (*value)(const FormRow&);
    Best best;    // which way a value is better, for the mark
    bool inJson;  // one of the JSON's keys
};
extern const std::array<FormColumn, 9> kFormColumns;

// The columns of the figures at the u0-limit alfa, after kFormColumns (and
// the place by e there); all of them JSON keys.
extern const std::array<FormColumn, 7> kLimitColumns;

// The best patterns: the rows placed first by e at the u0 limit (several
// when they tie; none when no row has a u0 limit).
std::vector<std::size_t> BestAtLimit(const std::vector<FormRow>& rows);

// The rows with the best value of the column (several when they tie); none
// when the column marks none or no row has a value.
std::vector<std::size_t> BestRows(const std::vector<FormRow>& rows, const FormColumn& column);

}  // namespace modalsynth::analysis
