// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/answer_row.h"
#include "report/number_comparison.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace modalsynth::report {

// The check of a report handed in against its own attachments.
struct ReportVerification {
    enum class Result { Matches, Differs, NoAttachments, Unreadable };
    Result result = Result::Unreadable;
    std::string reason;              // why the file could not be checked (Unreadable, NoAttachments)
    NumberComparison numbers;        // the report's numbers against the recomputation
    std::vector<std::string> hashes;  // an attachment whose SHA-256 is not the one printed, one line each
    // How the file differs from the report the program writes for it (ReportAlterations), one line each.
    std::vector<std::string> alterations;
    std::string student, group, variant;  // as the title block shows them
    // The answer table's figures of the report computed again from its
    // attachments (ReportAnswers), with the attached parameter file's SHA-256;
    // none when it could not be computed.
    std::optional<analysis::AnswerRow> answers;
    // The alfa of the report's design, and whether the sweep plotted it;
    // none when the report has no design.
    std::optional<float> designAlfa;
    bool designSwept = false;
};

// Reads the report (PDF or HTML), takes its attached parameter file and the
// design's JSON, computes the report again from the parameter file with the
// design's alfa, pattern and settings, and compares every number the report
// shows with it, and each attachment's SHA-256 with the one printed. Never throws.
ReportVerification VerifyReport(const std::filesystem::path& file);

}  // namespace modalsynth::report
