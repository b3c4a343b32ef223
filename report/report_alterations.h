// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/report_charts.h"
#include "report/report_content.h"
#include "report/report_document.h"
#include "report/report_reading.h"

#include <string>
#include <vector>

namespace modalsynth::report {

// Why a report handed in is not the report this program writes for the same
// content: one Russian line each; empty when it is. `content` is the
// recomputation with the title block's fields as the report shows them, and
// `document` and `charts` are its report.
//
// HTML: the file must be the one the program writes, byte for byte, but for
// the title block's fields, the date, the author in its metadata and the
// charts' drawing; a chart must draw the same texts, and none may hold a
// script, a link or hidden content. So nothing hidden, scripted, restyled or
// added passes.
//
// PDF: one revision (a PDF changed by an incremental update is refused);
// from the first numbered section on, the page text has the same words as the
// recomputed PDF, none added and none missing; and no word is drawn over
// another where the recomputed PDF has no such overlap (text painted over).
//
// When `numbersDiffer` (the numbers compared already name what differs), the
// differences of the text that follow from them are not listed again: only
// hidden, scripted or painted-over content and a changed PDF's revisions are.
std::vector<std::string> ReportAlterations(const ShownReport& shown, const ReportDocument& document,
                                           const ReportCharts& charts, const ReportContent& content, bool numbersDiffer);

}  // namespace modalsynth::report
