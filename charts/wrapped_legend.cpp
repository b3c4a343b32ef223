// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/wrapped_legend.h"

#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsTextItem>
#include <QPen>
#include <QTextDocument>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSampleWidth = 18;  // the line, point or area before a name
constexpr double kGap = 4;           // between the sample and its name
constexpr double kSpacing = 14;      // between two entries of a row
constexpr double kRowGap = 2;
constexpr double kMostLines = 3;     // a longer name is cut in the middle

// The text a marker's label stands for. Qt's legend draws a series' name as
// markup, so a name from the user is given escaped (QString::toHtmlEscaped);
// here it is drawn as the plain text it was.
QString PlainName(QString label)
{
    return label.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The sample of a marker's series, its left edge at x, centred on `middle`.
void AddSample(QGraphicsItem* parent, QLegendMarker* marker, double x, double middle)
{
    if (marker->type() == QLegendMarker::LegendMarkerTypeArea) {
        auto* area = new QGraphicsRectItem(x, middle - 5, kSampleWidth, 10, parent);
        area->setBrush(marker->brush());
        area->setPen(marker->pen());
        return;
    }
    if (const auto* scatter = qobject_cast<const QScatterSeries*>(marker->series())) {
        const double size = std::min(scatter->markerSize(), 10.0);
        const QRectF box(x + (kSampleWidth - size) / 2, middle - size / 2, size, size);
        QAbstractGraphicsShapeItem* point = scatter->markerShape() == QScatterSeries::MarkerShapeRectangle
                                                ? static_cast<QAbstractGraphicsShapeItem*>(new QGraphicsRectItem(box, parent))
                                                : new QGraphicsEllipseItem(box, parent);
        point->setBrush(scatter->color());
        point->setPen(QPen(scatter->borderColor()));
        return;
    }
    auto* line = new QGraphicsLineItem(x, middle, x + kSampleWidth, middle, parent);
    // A line series' own pen: its marker may still hold the theme's.
    const auto* series = qobject_cast<const QLineSeries*>(marker->series());
    line->setPen(series ? series->pen() : marker->pen());
}

}  // namespace

WrappedLegend::WrappedLegend(QChart* chart) : QObject(chart), chart_(chart)
{
    block_ = new QGraphicsRectItem(chart_);
    block_->setPen(Qt::NoPen);
    block_->setZValue(20);
    bottomMargin_ = chart_->margins().bottom();
    // Qt's legend keeps the markers and their visibility; it takes no room
    // and is not drawn.
    chart_->legend()->detachFromChart();
    chart_->legend()->setGeometry(QRectF(0, 0, 0, 0));
    chart_->legend()->setOpacity(0);
    connect(chart_, &QGraphicsWidget::geometryChanged, this, &WrappedLegend::Refresh);
    Refresh();
}

void WrappedLegend::Refresh()
{
    if (refreshing_)
        return;
    refreshing_ = true;
    for (QGraphicsItem* item : block_->childItems())
        delete item;
    entries_.clear();
    delete watching_;
    watching_ = new QObject(this);

    // A series added hides Qt's markers until its legend is laid out: lay it out now.
    if (QGraphicsLayout* layout = chart_->legend()->layout())
        layout->setGeometry(chart_->legend()->geometry());

    const QMargins margins = chart_->margins();
    const double left = margins.left(), width = std::max(1.0, chart_->size().width() - left - margins.right());
    const QFont font = chart_->legend()->font();
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.height();
    double x = 0, y = 0, rowHeight = 0;
    for (QLegendMarker* marker : chart_->legend()->markers()) {
        for (auto signal : {&QLegendMarker::labelChanged, &QLegendMarker::visibleChanged})
            connect(marker, signal, watching_, [this] { Refresh(); });
        if (!marker->isVisible() || marker->label().isEmpty())
            continue;
        auto* label = new QGraphicsTextItem(block_);
        label->document()->setDocumentMargin(0);
        label->setFont(font);
        label->setDefaultTextColor(chart_->legend()->labelColor());
        // A name wider than the chart wraps at its words.
        const double room = width - kSampleWidth - kGap;
        const QString name = metrics.elidedText(PlainName(marker->label()), Qt::ElideMiddle, kMostLines * room);
        label->setPlainText(name);
        if (label->boundingRect().width() > room)
            label->setTextWidth(room);
        const QSizeF text = label->boundingRect().size();
        const double entryWidth = kSampleWidth + kGap + text.width();
        if (x > 0 && x + entryWidth > width) {
            x = 0;
            y += rowHeight + kRowGap;
            rowHeight = 0;
        }
        AddSample(block_, marker, x, y + lineHeight / 2);
        label->setPos(x + kSampleWidth + kGap, y);
        entries_.push_back({name, QRectF(left + x, y, entryWidth, text.height())});  // y below the top
        rowHeight = std::max(rowHeight, text.height());
        x += entryWidth + kSpacing;
    }
    const double height = entries_.empty() ? 0 : y + rowHeight;
    const double top = chart_->size().height() - bottomMargin_ - height;
    block_->setPos(left, top);
    for (Entry& entry : entries_)
        entry.rect.translate(0, top);
    chart_->setMargins(QMargins(margins.left(), margins.top(), margins.right(),
                                bottomMargin_ + static_cast<int>(std::ceil(height + (height > 0 ? kRowGap : 0)))));
    refreshing_ = false;
}
