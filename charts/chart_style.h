#pragma once

#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

// The look all of the tool's charts share, set up in one place.

// A white chart with its title, no rounded corners or margins, no animation.
void SetUpChart(QChart* chart, const QString& title);

// A value axis with its title, on the chart at `alignment`, over 0..1 until
// points come.
QValueAxis* AddAxis(QChart* chart, const QString& title, Qt::Alignment alignment);
