// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/nice_scale.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>

// The look all of the tool's charts share, set up in one place.

// A white chart with its title, no rounded corners or margins, no animation.
void SetUpChart(QChart* chart, const QString& title);

// A value axis with its title, on the chart at `alignment`, over 0..1 until
// points come. Its ticks and labels are the ones SetScale gives it.
QCategoryAxis* AddAxis(QChart* chart, const QString& title, Qt::Alignment alignment);

// Shows [low, high] on the axis with a tick and a label at every multiple of
// the step inside it; nothing changes when the axis shows that already.
void SetScale(QCategoryAxis* axis, double low, double high, NiceStep tick);

// The nice scale covering [low, high] (NiceScaleCovering), on the axis.
void FitNicely(QCategoryAxis* axis, double low, double high, int maxIntervals = 8);
