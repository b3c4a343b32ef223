// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGraphicsRectItem>
#include <QObject>
#include <QPointer>
#include <QtCharts/QChart>

#include <vector>

// The legend of a chart in rows that wrap at the chart's width: the entries
// are the visible markers of the chart's own legend (kept out of sight), each
// with its series' line, point or area and its name as plain text (a name
// from the user is set escaped, since Qt's legend takes markup), a name wider
// than the chart wrapped onto more lines, one longer than three lines cut in
// the middle with "…". The rows stand below the plot area, whose bottom margin makes room
// for them. A new size of the chart, a marker's new name or visibility lays
// them out anew; Refresh does it after series are added or removed.
class WrappedLegend : public QObject {
public:
    explicit WrappedLegend(QChart* chart);

    void Refresh();

    // An entry shown: its name and its place in the chart's coordinates.
    struct Entry {
        QString label;
        QRectF rect;
    };
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    QChart* chart_;
    QGraphicsRectItem* block_;      // the rows; a child of the chart
    int bottomMargin_;              // the chart's own bottom margin
    QPointer<QObject> watching_;    // owns the connections to the markers shown
    std::vector<Entry> entries_;
    bool refreshing_ = false;
};
