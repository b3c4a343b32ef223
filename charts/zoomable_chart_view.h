// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QMap>
#include <QPointer>
#include <QRubberBand>
#include <QToolButton>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChartView>

#include <functional>
#include <optional>

// A chart view that zooms: a rectangle dragged with the left button, the
// mouse wheel about the point under it (one notch: a quarter), and back to
// the ranges the chart set itself by a double click or "Сбросить масштаб" of
// its context menu or of a button in its corner while it is zoomed (for a
// view whose double click and menu are the window's). Every category axis gets nice ticks for the range it
// shows. A range the chart sets itself becomes the one a reset returns to
// and ends the zoom. A chart with rules of its own (equal scales) zooms
// through a Zoomer instead.
class ZoomableChartView : public QChartView {
    Q_OBJECT

public:
    static inline const QString kResetText = QStringLiteral("Сбросить масштаб");

    struct Zoomer {
        // In the chart's coordinates, as ZoomToArea and ZoomAt take them.
        std::function<void(const QRectF& area)> zoomTo;
        std::function<void(QPointF at, double factor)> zoomAt;
        std::function<void()> reset;
    };

    explicit ZoomableChartView(QWidget* parent = nullptr);
    // The chart and its axes go after the view's own members: their signals
    // must no longer reach it.
    ~ZoomableChartView() override;

    void SetZoomer(Zoomer zoomer);
    // Shows the part of the plot area `area` covers (in the chart's coordinates).
    void ZoomToArea(const QRectF& area);
    // Zooms in by `factor` (out when below 1) about `at`, in the chart's coordinates.
    void ZoomAt(QPointF at, double factor);
    void ResetZoom();
    bool Zoomed() const { return zoomed_; }
    // "Сбросить масштаб", for a context menu of the view.
    QAction* ResetAction() const { return reset_; }
    QToolButton* ResetButton() const { return resetButton_; }

signals:
    void ZoomChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The ranges and categories an axis had when the chart set them.
    struct AxisHome {
        double min, max;
        double start = 0;
        QStringList labels;
        QList<double> ends;
    };
    void Watch(QAbstractAxis* axis);
    void Remember(QAbstractAxis* axis);
    void Restore(QAbstractAxis* axis, const AxisHome& home);
    void Retick();
    void SetZoomed(bool zoomed);
    // Runs a change of the view's own, which the axes' signals must not take for the chart's.
    void OwnChange(const std::function<void()>& change);

    std::optional<Zoomer> zoomer_;
    QMap<QAbstractAxis*, AxisHome> homes_;
    QRubberBand* band_;
    std::optional<QPoint> dragFrom_;
    QAction* reset_;
    QToolButton* resetButton_;
    bool zoomed_ = false;
    bool ownChange_ = false;
};
