// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/answer_row.h"

#include <string>
#include <utility>
#include <vector>

namespace modalsynth::cli {

// The answer table: one CSV line per file under a header of keys, and the
// same keys as one JSON object per file in an array. A missing figure is an
// empty CSV field and a JSON null.
std::string AnswersCsv(const std::vector<analysis::AnswerRow>& rows);
std::string AnswersJson(const std::vector<analysis::AnswerRow>& rows);

// One row's fields under their keys, in the table's order, as the CSV holds
// them before quoting: a number with 9 significant digits, an empty text when missing.
std::vector<std::pair<std::string, std::string>> AnswerFields(const analysis::AnswerRow& row);

}  // namespace modalsynth::cli
