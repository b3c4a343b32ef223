#include "chart_style.h"

#include <QGraphicsLayout>

void SetUpChart(QChart* chart, const QString& title)
{
    chart->setTitle(title);
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
}

QValueAxis* AddAxis(QChart* chart, const QString& title, Qt::Alignment alignment)
{
    auto* axis = new QValueAxis(chart);
    axis->setTitleText(title);
    axis->setRange(0, 1);
    chart->addAxis(axis, alignment);
    return axis;
}
