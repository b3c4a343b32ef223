// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
// SHA-256 is that of the report's attached parameter file.
struct TableVerdict {
    bool found = false;        // the attached file's hash is in the table
    std::string tableVariant;  // that row's variant
    // Why the report is not its variant's answer, one line each, in Russian;
    // empty when it is.
    std::vector<std::string> reasons;
};

// The variant the attached file is (by its hash), against the title block's
// variant, and every figure of the table's row against the report's,
// computed again from its attachments (`checked.answers`).
TableVerdict CheckAgainstTable(const AnswerTable& table, const report::ReportVerification& checked);

}  // namespace modalsynth::cli
