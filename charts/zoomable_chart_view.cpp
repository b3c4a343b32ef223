// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/zoomable_chart_view.h"

#include "charts/chart_style.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>

#include <cmath>
#include <utility>

namespace {

// A drag shorter than this, in pixels, is a click.
constexpr int kSmallestDrag = 5;
// The most intervals between the ticks of a zoomed axis, as FitNicely has them.
constexpr int kZoomedIntervals = 8;

// A category axis is a QValueAxis too, so the first cast serves it; the log axis is not one and
// needs its own.
std::pair<double, double> Range(const QAbstractAxis* axis)
{
    if (const auto* value = qobject_cast<const QValueAxis*>(axis))
        return {value->min(), value->max()};
    if (const auto* log = qobject_cast<const QLogValueAxis*>(axis))
        return {log->min(), log->max()};
    return {0, 0};
}

// Keeps ZoomToArea and Retick off axes without a numeric range, for which Range has only the empty
// {0, 0}.
bool Zoomable(const QAbstractAxis* axis)
{
    return qobject_cast<const QValueAxis*>(axis) != nullptr || qobject_cast<const QLogValueAxis*>(axis) != nullptr;
}

// The value at `fraction` (0 to 1) of the way from min to max; a log axis
// goes the way in logarithms.
double Between(const QAbstractAxis* axis, double min, double max, double fraction)
{
    // From 1 to 100, the fraction 0.5 gives 10 on a log axis and 50.5 on a linear one. Fractions
    // outside 0 to 1 occur when zooming out: -0.5 gives 0.1 here, so a log range stays positive.
    if (qobject_cast<const QLogValueAxis*>(axis) != nullptr && min > 0 && max > 0)
        return min * std::pow(max / min, fraction);
    return min + (max - min) * fraction;
}

}  // namespace

ZoomableChartView::ZoomableChartView(QWidget* parent) : QChartView(parent)
{
    // A child of the viewport, so mouse event positions serve as its geometry unconverted.
    band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
    band_->setObjectName(QStringLiteral("zoomBand"));
    // The button, the context menu and ResetAction share this one action, so each way in ends in
    // ResetZoom.
    reset_ = new QAction(kResetText, this);
    reset_->setObjectName(QStringLiteral("resetZoom"));
    connect(reset_, &QAction::triggered, this, &ZoomableChartView::ResetZoom);
    resetButton_ = new QToolButton(viewport());
    resetButton_->setObjectName(QStringLiteral("resetZoomButton"));
    resetButton_->setDefaultAction(reset_);
    resetButton_->hide();
}

// Emits ZoomChanged on every call, also when the state stays the same, as on a second zoom step or
// a reset of an unzoomed chart.
void ZoomableChartView::SetZoomed(bool zoomed)
{
    zoomed_ = zoomed;
    resetButton_->setVisible(zoomed);
    // Sized before it is moved, since its place is counted from its width: 120 wide in a viewport
    // of 600, it stands at x = 476.
    resetButton_->adjustSize();
    resetButton_->move(viewport()->width() - resetButton_->width() - 4, 4);
    emit ZoomChanged();
}

void ZoomableChartView::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    resetButton_->move(viewport()->width() - resetButton_->width() - 4, 4);
}

ZoomableChartView::~ZoomableChartView()
{
    // The keys are the axes Watch connected, less those destroyed since, so each pointer here is
    // still valid.
    for (QAbstractAxis* axis : homes_.keys())
        disconnect(axis, nullptr, this, nullptr);
}

// All three functions must be set: they are called unchecked, and an empty std::function throws.
void ZoomableChartView::SetZoomer(Zoomer zoomer)
{
    zoomer_ = std::move(zoomer);
}

void ZoomableChartView::OwnChange(const std::function<void()>& change)
{
    // Only the outermost call clears the flag; a nested one would otherwise expose the rest of the
    // outer change to the axes' handlers.
    const bool outer = !ownChange_;
    ownChange_ = true;
    change();
    if (outer)
        ownChange_ = false;
}

// Must run before the view first changes the axis, since the range found here becomes its home.
void ZoomableChartView::Watch(QAbstractAxis* axis)
{
    // A second zoom step finds the axis already known; remembering it again would make the zoomed
    // range its home.
    if (homes_.contains(axis))
        return;
    Remember(axis);
    // A range or ticks the chart sets itself: the home from now on, the zoom over.
    const auto chartSet = [this, axis] {
        if (ownChange_)
            return;
        Remember(axis);
        if (zoomed_) {
            // The axis just set keeps its new range while the others leave the zoom. The flag
            // stops their signals from coming back here, so homes_ is not written to during the
            // loop. When a chart sets several axes in turn, the first ends the zoom and the rest
            // only renew their homes.
            OwnChange([this, axis] {
                for (auto home = homes_.begin(); home != homes_.end(); ++home)
                    if (home.key() != axis)
                        Restore(home.key(), home.value());
            });
            SetZoomed(false);
        }
    };
    // Categories can change while the range stays, so a category axis is connected here and, being
    // a QValueAxis, to rangeChanged below as well.
    if (auto* category = qobject_cast<QCategoryAxis*>(axis))
        connect(category, &QCategoryAxis::categoriesChanged, this, chartSet);
    if (auto* value = qobject_cast<QValueAxis*>(axis))
        connect(value, &QValueAxis::rangeChanged, this, chartSet);
    if (auto* log = qobject_cast<QLogValueAxis*>(axis))
        connect(log, &QLogValueAxis::rangeChanged, this, chartSet);
    // The pointer serves only as a key here: by the time this signal comes, the axis part of the
    // object is already gone.
    connect(axis, &QObject::destroyed, this, [this, axis] { homes_.remove(axis); });
}

void ZoomableChartView::Remember(QAbstractAxis* axis)
{
    const auto [min, max] = Range(axis);
    AxisHome home{min, max, 0, {}, {}};
    if (auto* category = qobject_cast<QCategoryAxis*>(axis)) {
        home.start = category->startValue();
        home.labels = category->categoriesLabels();
        // Keeps ends parallel to labels; Restore pairs them by index.
        for (const QString& label : home.labels)
            home.ends.append(category->endValue(label));
    }
    homes_[axis] = home;
}

void ZoomableChartView::Restore(QAbstractAxis* axis, const AxisHome& home)
{
    if (auto* category = qobject_cast<QCategoryAxis*>(axis)) {
        // The old categories go first, because append ignores a label already present or an end
        // not above the last one. The loop runs over a copy of the labels, so removing is fine.
        for (const QString& label : category->categoriesLabels())
            category->remove(label);
        category->setStartValue(home.start);
        for (qsizetype i = 0; i < home.labels.size(); ++i)
            category->append(home.labels[i], home.ends[i]);
    }
    axis->setRange(home.min, home.max);
}

void ZoomableChartView::ZoomToArea(const QRectF& area)
{
    if (zoomer_) {
        zoomer_->zoomTo(area);
    } else {
        const QRectF plot = chart()->plotArea();
        // Leaves without SetZoomed, so an empty plot or area changes nothing and emits nothing.
        if (plot.isEmpty() || area.width() <= 0 || area.height() <= 0)
            return;
        OwnChange([&] {
            for (QAbstractAxis* axis : chart()->axes()) {
                if (!Zoomable(axis))
                    continue;
                // Comes before setRange, so that the home is the range from before the zoom.
                Watch(axis);
                const auto [min, max] = Range(axis);
                // Fractions of the axis from its min: x grows to the right, y upwards.
                const bool horizontal = axis->orientation() == Qt::Horizontal;
                // With the plot's left at 50 and its width 400, an area from 150 to 350 gives 0.25
                // and 0.75, and an axis from 0 to 8 then shows 2 to 6. An area reaching past the
                // plot widens the range.
                const double from = horizontal ? (area.left() - plot.left()) / plot.width()
                                               : (plot.bottom() - area.bottom()) / plot.height();
                const double to = horizontal ? (area.right() - plot.left()) / plot.width()
                                             : (plot.bottom() - area.top()) / plot.height();
                axis->setRange(Between(axis, min, max, from), Between(axis, min, max, to));
            }
            // Reads the new ranges, so it follows the loop, but stays inside OwnChange because it
            // can replace categories.
            Retick();
        });
    }
    SetZoomed(true);
}

void ZoomableChartView::ZoomAt(QPointF at, double factor)
{
    if (zoomer_) {
        zoomer_->zoomAt(at, factor);
        SetZoomed(true);
        return;
    }
    const QRectF plot = chart()->plotArea();
    // Each corner's distance from the point is divided by the factor, so the point keeps its
    // relative place. For a plot from 0 to 400, a point at 100 and factor 2, the area is 50 to
    // 250, the point still a quarter along; factor 0.5 gives -100 to 700, which zooms out.
    ZoomToArea(QRectF(at + (plot.topLeft() - at) / factor, at + (plot.bottomRight() - at) / factor));
}

void ZoomableChartView::ResetZoom()
{
    if (zoomer_) {
        zoomer_->reset();
    } else {
        OwnChange([this] {
            // The homes stay in the map for the next zoom. Before any zoom it is empty and the
            // loop does nothing.
            for (auto home = homes_.begin(); home != homes_.end(); ++home)
                Restore(home.key(), home.value());
        });
    }
    SetZoomed(false);
}

// Nice ticks inside the range each axis shows now; a category axis gets
// them as categories, a plain value axis as dynamic ticks.
void ZoomableChartView::Retick()
{
    for (QAbstractAxis* axis : chart()->axes()) {
        if (qobject_cast<QLogValueAxis*>(axis) != nullptr || !Zoomable(axis))
            continue;
        const auto [min, max] = Range(axis);
        // Written this way round so that a NaN bound is skipped too.
        if (!(max > min))
            continue;
        // A step of at least an eighth of the range: a range 4 wide asks for 0.5 or more.
        const NiceStep tick = NiceStepAtLeast((max - min) / kZoomedIntervals);
        // Tested before QValueAxis, which a category axis would match as well.
        if (auto* category = qobject_cast<QCategoryAxis*>(axis)) {
            SetScale(category, min, max, tick);
        } else if (auto* value = qobject_cast<QValueAxis*>(axis)) {
            value->setTickType(QValueAxis::TicksDynamic);
            // Anchored at 0, ticks fall on multiples of the step: 1.5, 2, 2.5 and 3 for step 0.5
            // on a range from 1.2 to 3.4.
            value->setTickAnchor(0);
            value->setTickInterval(tick.step);
            // Two decimals make "%.2f".
            value->setLabelFormat(QStringLiteral("%.%1f").arg(tick.decimals));
        }
    }
}

void ZoomableChartView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // An item under the mouse that takes clicks (a clickable label) gets the press.
        QChartView::mousePressEvent(event);
        // Has to follow the base call, which is what lets an item grab the mouse. With dragFrom_
        // unset, the move and release go to that item too.
        if (scene() != nullptr && scene()->mouseGrabberItem() != nullptr)
            return;
        dragFrom_ = event->position().toPoint();
        band_->setGeometry(QRect(*dragFrom_, QSize()));
        band_->show();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void ZoomableChartView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragFrom_) {
        band_->setGeometry(QRect(*dragFrom_, event->position().toPoint()).normalized());
        event->accept();
        return;
    }
    QChartView::mouseMoveEvent(event);
}

void ZoomableChartView::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragFrom_ && event->button() == Qt::LeftButton) {
        const QRect dragged = QRect(*dragFrom_, event->position().toPoint()).normalized();
        dragFrom_.reset();
        band_->hide();
        // A QRect from two points counts both ends, so a click without movement is 1 by 1. Both
        // sides must reach the limit: a long but flat drag does not zoom.
        if (dragged.width() >= kSmallestDrag && dragged.height() >= kSmallestDrag)
            ZoomToArea(chart()->mapFromScene(mapToScene(dragged)).boundingRect());
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

// The press and release before a double click make a drag too small to zoom, so only the reset
// takes effect.
void ZoomableChartView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        ResetZoom();
        event->accept();
        return;
    }
    QChartView::mouseDoubleClickEvent(event);
}

void ZoomableChartView::wheelEvent(QWheelEvent* event)
{
    const QPointF at = chart()->mapFromScene(mapToScene(event->position().toPoint()));
    // A notch is 120 units: one forward gives 1.25, one back 0.8, and the two cancel out. Finer
    // wheel steps give a matching part of a notch.
    ZoomAt(at, std::pow(1.25, event->angleDelta().y() / 120.0));
    event->accept();
}

// A view without a menu of its own still offers the reset.
void ZoomableChartView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // The view keeps owning the action, so it outlives this menu.
    menu.addAction(reset_);
    menu.exec(event->globalPos());
}
