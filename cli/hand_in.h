// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/answer_table_check.h"
#include "cli/grading.h"
#include "report/report_verification.h"

#include <array>
#include <string>
#include <vector>

namespace modalsynth::cli {

// One report checked by verify, as text: what it prints and what the roster
// and the grades need. Made where the report is checked (a worker process)
// and handed back as bytes.
struct HandIn {
    int status = 0;           // the exit status this report asks for
    std::string line;         // its line of standard output, without the line break
    std::string explanation;  // its lines of standard error
    std::string student, group;  // as the title block shows them
    // The variant the attached parameter file is by the table (else the title
    // block's), and keys of what two students may not share: the attached
    // file's bytes with the design's alfa, and its values with that alfa
    // (empty when the report was not recomputed).
    std::string variant, bodyKey, designKey;
    // Why each group of checks failed, in Russian; empty when it passed.
    std::array<std::vector<std::string>, kCheckGroups> failures;
};

// The report's check (with the table's verdict when there is a table).
HandIn MakeHandIn(const std::string& file, const report::ReportVerification& checked, const AnswerTable* table,
                  AcceptedAlfa accept);

// A hand-in whose check ended without a result (its worker process died).
HandIn LostHandIn(const std::string& file, bool withTable);

std::string Packed(const HandIn& handIn);
HandIn Unpacked(const std::string& bytes);

}  // namespace modalsynth::cli
