// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chart_style.h"

#include <QGraphicsLayout>

// Gives charts a common look and puts rounded, labelled ticks on their axes. FitNicely turns a
// data range into a nice scale and passes it to SetScale, which rebuilds the axis categories that
// serve as ticks. AddAxis uses the same path, so a new axis has a valid scale before data arrives.
void SetUpChart(QChart* chart, const QString& title)
{
    chart->setTitle(title);
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
}

QCategoryAxis* AddAxis(QChart* chart, const QString& title, Qt::Alignment alignment)
{
    auto* axis = new QCategoryAxis(chart);
    axis->setTitleText(title);
    // The labels stand at the ticks, not between them.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(axis, alignment);
    SetScale(axis, 0, 1, NiceScaleCovering(0, 1).tick);
    return axis;
}

void SetScale(QCategoryAxis* axis, double low, double high, NiceStep tick)
{
    const QStringList old = axis->categoriesLabels();
    const std::vector<double> values = TickValues(low, high, tick.step);
    QStringList labels;
    for (double value : values)
        labels << TickLabel(value, tick.decimals);
    // Exact comparison is enough here: repeating the same request gives the same doubles and
    // labels.
    if (axis->min() == low && axis->max() == high && labels == old)
        return;
    // The old categories must go first, because QCategoryAxis ignores an appended label that it
    // already has or an end value not above the last one.
    for (const QString& label : old)
        axis->remove(label);
    // Each tick ends a category; the first one ends where the axis starts.
    axis->setStartValue(values.empty() ? low : std::min(low, values.front()));
    for (std::size_t i = 0; i < values.size(); ++i)
        axis->append(labels[static_cast<qsizetype>(i)], values[i]);
    axis->setRange(low, high);
}

void FitNicely(QCategoryAxis* axis, double low, double high, int maxIntervals)
{
    const NiceScale scale = NiceScaleCovering(low, high, maxIntervals);
    SetScale(axis, scale.low, scale.high, scale.tick);
}
