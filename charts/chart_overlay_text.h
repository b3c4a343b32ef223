// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Texts a chart draws over itself: a legend of its own and a clickable label.

// One legend entry: a symbol in the colour of what it names ("━━" a line,
// "●" a marker, "█" a shading) and the name.
struct LegendEntry {
    QString symbol;
    QColor colour;
    QString name;
};

// A legend as one wrapped paragraph of entries, for a chart whose own legend
// stays hidden.
class LegendText : public QGraphicsTextItem {
public:
    explicit LegendText(QGraphicsItem* parent);
    void SetEntries(const std::vector<LegendEntry>& entries);
    // The names shown, in order.
    const QStringList& Names() const { return names_; }

private:
    QStringList names_;
    QString html_;
};

// A label that calls back when clicked.
class ClickableText : public QGraphicsSimpleTextItem {
public:
    ClickableText(QGraphicsItem* parent, std::function<void()> clicked);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    std::function<void()> clicked_;
};
