// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/cli_options.h"
#include "report/report_verification.h"

#include <map>
#include <string>
#include <vector>

namespace modalsynth::cli {

// The answer table `answers --csv` writes, read back: each row's fields by
// the header's keys.
struct AnswerTable {
    std::vector<std::map<std::string, std::string>> rows;
};

// Reads the table; a file that cannot be read or lacks the sha256, variant
// or optimum columns is an error (ExitError, status 2) naming it and why.
AnswerTable ReadAnswerTable(const std::string& path);

// A report checked against the table: the table's row is the one whose
// values' SHA-256 is that of the report's attached parameter file (a table
// without that column: whose file SHA-256 is).
struct TableVerdict {
    bool found = false;        // the attached file's hash is in the table
    std::string tableVariant;  // that row's variant
    // Which of the row's alfa the report's design was checked as, in Russian
    // ("оптимум", "допустимая alfa", "alfa перебора"); empty when none.
    std::string matchedAlfa;
    // Why the report is not its variant's answer, one line each, in Russian;
    // empty when it is.
    std::vector<std::string> reasons;
    // Beside each reason, the table's column it is about (kDesignAlfaFigure
    // for the design's alfa); empty for the variant's identity.
    std::vector<std::string> figures;
};

inline constexpr const char* kDesignAlfaFigure = "design_alfa";

// A variant as written: "7" and "07" are the same number.
bool SameVariant(const std::string& a, const std::string& b);

// The variant the attached file is (by its hash), against the title block's
// variant, and every figure of the table's row against the report's,
// computed again from its attachments (`checked.answers`). The design's
// coefficients are the row's at the optimum or at the admissible alfa,
// whichever `accept` allows and the design's alfa is; any swept alfa's are
// the recomputation's own (the identity of the file vouches for them).
TableVerdict CheckAgainstTable(const AnswerTable& table, const report::ReportVerification& checked,
                               AcceptedAlfa accept = AcceptedAlfa::OptimumOrAdmissible);

}  // namespace modalsynth::cli
