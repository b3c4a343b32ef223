// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/report_content.h"
#include "report/report_document.h"

namespace modalsynth::report {

// The report of the content: every section in its order. A section is one
// function that appends its part; a new one is added to the list in
// report_sections.cpp.
ReportDocument BuildReport(const ReportContent& content);

// The report's title, also the PDF's.
inline constexpr const char* kReportTitle = "Модальный синтез регулятора";

}  // namespace modalsynth::report
