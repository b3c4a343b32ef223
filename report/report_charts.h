// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/report_content.h"

#include <QByteArray>

namespace modalsynth::report {

// The report's charts as SVG pictures, drawn with the window's own charts:
// the sweep (742 x 337) with its optimum and checks, and the response of the
// chosen design (742 x 400, empty without a design). Needs a QApplication and
// its thread.
struct ReportCharts {
    QByteArray sweepSvg;
    QByteArray responseSvg;
};

ReportCharts DrawReportCharts(const ReportContent& content);

}  // namespace modalsynth::report
