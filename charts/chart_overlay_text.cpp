// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chart_overlay_text.h"

#include <QBrush>
#include <QCursor>
#include <QGraphicsSceneMouseEvent>

// Provides the texts drawn over a chart: a legend built as one HTML paragraph, and a label that
// runs a callback. Both sit at z value 10, above sibling items with lower values.
LegendText::LegendText(QGraphicsItem* parent) : QGraphicsTextItem(parent)
{
    setZValue(10);
}

void LegendText::SetEntries(const std::vector<LegendEntry>& entries)
{
    QStringList names, parts;
    for (const LegendEntry& entry : entries) {
        names << entry.name;
        // A no-break space inside an entry: a line wraps between entries only.
        parts << QStringLiteral("<span style=\"color:%1\">%2</span>&nbsp;%3")
                     .arg(entry.colour.name(), entry.symbol.toHtmlEscaped(),
                          entry.name.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;")));
    }
    const QString html = parts.join(QStringLiteral(" &nbsp; "));
    // Equal HTML means nothing visible changed, so the text is not laid out again.
    if (html == html_)
        return;
    names_ = names;
    html_ = html;
    setHtml(html);
}

// The callback must not be empty: a click calls it unchecked, and an empty std::function throws.
ClickableText::ClickableText(QGraphicsItem* parent, std::function<void()> clicked)
    : QGraphicsSimpleTextItem(parent), clicked_(std::move(clicked))
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::PointingHandCursor);
    setBrush(QColor(0, 0, 160));
    setZValue(10);
}

void ClickableText::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    // Runs on the press, without waiting for the release.
    clicked_();
}
