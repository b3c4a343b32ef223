// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtCharts/QChart>

// Names on a chart's title the alfa of the design it shows; while that is
// not the design asked for, says so and greys the chart.
void TitleForAlfa(QChart* chart, const QString& title, const QString& alfaText, bool notCurrent);
