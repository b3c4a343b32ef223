// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chart_title.h"

// Rebuilds the title from its parts on each call; with an alfa it also sets the opacity, so a
// later current call undoes the greying.
void TitleForAlfa(QChart* chart, const QString& title, const QString& alfaText, bool notCurrent)
{
    if (alfaText.isEmpty()) {
        chart->setTitle(title);
        return;
    }
    chart->setTitle(notCurrent ? title + QStringLiteral(": результаты для alfa = ") + alfaText + QStringLiteral(" (не текущие)")
                               : title + QStringLiteral(", alfa = ") + alfaText);
    chart->setOpacity(notCurrent ? 0.4 : 1.0);
}
