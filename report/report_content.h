// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Everything a lab report shows, computed once and handed on as a value: the
// sweep with its log lines, chart points, optimum and checks, and the design
// of one alfa with its trajectory, margins, clipped loop and spread. No Qt:
// the command line computes it and the picture module lays it out.
#include "engine/chart_recorder.h"
#include "analysis/clipped_response.h"
#include "analysis/design.h"
#include "analysis/design_analysis.h"
#include "engine/engine_interfaces.h"
#include "analysis/loop_margins.h"
#include "params/parameter_snapshot.h"
#include "analysis/plant_spread.h"
#include "analysis/sweep_checks.h"
#include "engine/synthesis_engine.h"
#include "analysis/frequency_response.h"
#include "analysis/margins_along_alfa.h"
#include "params/report_identity.h"
#include "analysis/sweep_summary.h"
#include "analysis/stored_designs.h"
#include "analysis/forms_comparison.h"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace modalsynth::report {

// The design of the chosen alfa.
struct ReportDesign {
    bool fromSweep = false;  // the sweep's optimum, not an alfa given
    analysis::DesignReport analysis;
    std::vector<analysis::TrajectoryRow> trajectory;  // the run's rows, thinned (ThinnedTrajectory)
    analysis::LoopMargins margins;
    std::vector<analysis::FrequencyPoint> bode;  // L(jw) of the loop broken at the plant input
    std::optional<analysis::ClippedReport> clipped;  // when the design's settings ask for it
    std::vector<analysis::TrajectoryRow> clippedTrajectory;  // its run's rows, thinned as `trajectory`
    std::optional<analysis::SpreadReport> spread;    // likewise, with the settings' percent, samples and seed
    std::string json;  // as `response ALFA [--saturate] [--spread P ...] --json` writes it
};

struct ReportContent {
    std::string version;    // the program's
    std::string createdAt;  // local time, "2026-12-16 11:20:03"
    ReportIdentity identity;  // who hands the report in
    std::filesystem::path parameterFile;      // absolute
    std::optional<std::string> parameterBytes;  // the file as read; none when it does not exist
    ModelParameters model;
    std::vector<std::string> warnings;  // about values present but not read
    std::vector<std::string> sweepLog;  // the log lines of the sweep, the echo first
    ChartRecorder sweepChart;
    std::optional<SynthesisEngine::Optimum> optimum;
    analysis::SweepChecks checks;
    analysis::SweepSummary summary;  // the optimum against u0 and the admissible point
    std::string u0LimitLine, eulerLine;
    // The margins at every swept alfa (on a grid of 400 when the sweep has more than 4000).
    std::vector<analysis::AlfaMargins> marginsAlongAlfa;
    std::optional<ReportDesign> design;  // none when no alfa was given and the sweep found no optimum
    std::vector<analysis::StoredDesign> storedDesigns;  // the view's, as stored (their own figures)
    // Every pole pattern on the same plant and sweep, with its figures and
    // its response at its own u0 limit.
    std::vector<analysis::FormRow> forms;
};

// What a report is computed from: the design (its snapshot, pattern and
// settings), for its own alfa or, when `alfaGiven` is false, for the sweep's optimum.
struct ReportRequest {
    analysis::Design design;
    bool alfaGiven = true;
    // The title block's fields for this report; empty: the snapshot's [Report] ones.
    std::optional<ReportIdentity> identity;
    // The designs the view stored, shown side by side with their curves.
    std::vector<analysis::StoredDesign> storedDesigns;
};

// Runs the sweep on the design's snapshot with its pattern (its log lines also
// go to `log`), then analyses the chosen design. A fault of the sweep or of the coefficients is thrown;
// a stop requested through `cancel` throws RunCancelled.
ReportContent ComputeReport(const ReportRequest& request, LogSink& log, std::stop_token cancel = {});

}  // namespace modalsynth::report
