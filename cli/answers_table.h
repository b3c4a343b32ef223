// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/answer_row.h"

#include <string>
#include <vector>

namespace modalsynth::cli {

// The answer table: one CSV line per file under a header of keys, and the
// same keys as one JSON object per file in an array. A missing figure is an
// empty CSV field and a JSON null.
std::string AnswersCsv(const std::vector<analysis::AnswerRow>& rows);
std::string AnswersJson(const std::vector<analysis::AnswerRow>& rows);

}  // namespace modalsynth::cli
