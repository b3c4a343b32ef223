// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/answer_row.h"
#include "report/report_content.h"

namespace modalsynth::report {

// The answer table's figures as a report shows them: its sweep's optimum
// with the margins there, the coefficients of its design (whatever alfa that
// is), the admissible point, the u0 limit, the first Euler-divergent alfa and
// the stability boundary. What the report does not show (the best pattern,
// the margins of an alfa off its margins chart) stays empty.
analysis::AnswerRow ReportAnswers(const ReportContent& content);

}  // namespace modalsynth::report
