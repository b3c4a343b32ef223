// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/report_content.h"
#include "report/report_document.h"

#include <QByteArray>

#include <map>

namespace modalsynth::report {

// The report's charts as SVG pictures, drawn with the window's own charts at
// the sizes ReportDocument gives: the sweep with its optimum and checks, the
// margins along alfa, and for the chosen design its response, pole map and
// Bode chart, and the clipped loop and the spread's envelope over its response
// when it has them (none of these without a design), the pole patterns at
// their u0 limit and the stored designs. Needs a QApplication and its
// thread.
struct ReportCharts {
    std::map<ReportChart, QByteArray> svg;
};

ReportCharts DrawReportCharts(const ReportContent& content);

}  // namespace modalsynth::report
