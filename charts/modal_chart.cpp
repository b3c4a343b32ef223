// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/modal_chart.h"

#include "charts/chart_style.h"

#include <QCursor>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Collects sweep points and draws them with their marks, legend and range switch on one chart.
// AddPoint and ClearSeries only change the collected curves and start a timer; when it fires,
// Publish copies the changed curves into the Qt series and refits the axes through Rescale. The
// marks come after that, because the shading, the limit line and the beyond-scale triangles take
// their positions from the new axis ranges. MarkOptimum, ShowLimit and ShowSweepChecks skip the
// timer and act at once. UpdateLegend rebuilds the legend from what the series hold and show at
// that moment.
QColor FromBgr(std::uint32_t colour)
{
    // The lowest byte is red and the top byte is ignored: 0x00FF8000 gives red 0, green 128, blue
    // 255.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// The row number is the series index. The axis flag is read both when a series is attached and
// when the ranges are fitted, so a curve is always fitted on the axis it is drawn against.
struct SeriesLook {
    const char* name;
    // Holds until Publish finds points in the curve and takes the colour that came with them.
    Qt::GlobalColor storedColour;
    bool onRightAxis;
};

const QColor kOptimumColour(255, 140, 0);
const QColor kBeyondU0Colour(220, 0, 0);
const QColor kAdmissibleColour(0, 200, 0);
const QColor kBeyondScaleColour(0, 128, 0);
const QColor kU0LimitColour(200, 0, 0);
const QColor kEulerShadeColour(255, 170, 0, 50);

// The legend's names of the three curves the sweep feeds.
const QString kCurveNames[] = {QStringLiteral("e(alfa)"), QStringLiteral("umax(alfa)"), QStringLiteral("u0")};

constexpr SeriesLook kSeriesLooks[ModalChart::kSeriesCount] = {
    {"Series1", Qt::red, false},
    {"Series2", Qt::green, true},
    {"Series3", Qt::yellow, true},
    {"Series4", Qt::blue, false},
};

}  // namespace

// The series and texts are created as children of the chart, which owns them; this object keeps
// plain pointers to them.
ModalChart::ModalChart(QChart* chart)
    : chart_(chart),
      bottom_(AddAxis(chart, QStringLiteral("alfa"), Qt::AlignBottom)),
      left_(AddAxis(chart, QStringLiteral("e(alfa)"), Qt::AlignLeft)),
      right_(AddAxis(chart, QStringLiteral("u(alfa)"), Qt::AlignRight))
{
    SetUpChart(chart_, QStringLiteral("Зависимость e(alfa)<br>&nbsp;"));
    chart_->legend()->hide();
    chart_->setPlotAreaBackgroundVisible(false);

    for (int i = 0; i < kSeriesCount; ++i) {
        auto* series = new QLineSeries(chart_);
        series->setName(QString::fromLatin1(kSeriesLooks[i].name));
        series->setColor(kSeriesLooks[i].storedColour);
        series->setPointsVisible(false);
        // A series must be in the chart before an axis can be attached to it.
        chart_->addSeries(series);
        series->attachAxis(bottom_);
        series->attachAxis(kSeriesLooks[i].onRightAxis ? right_ : left_);
        series_[static_cast<std::size_t>(i)] = series;
    }
    // Not one of the four series: it is no curve, and the sweep never feeds it.
    optimum_ = new QScatterSeries(chart_);
    optimum_->setName(QStringLiteral("alfaопт"));
    optimum_->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    optimum_->setMarkerSize(11);
    optimum_->setColor(kOptimumColour);
    optimum_->setBorderColor(Qt::black);
    chart_->addSeries(optimum_);
    optimum_->attachAxis(bottom_);
    optimum_->attachAxis(left_);
    // The u0 limit and the Euler shading are no curves either.
    u0Limit_ = new QLineSeries(chart_);
    u0Limit_->setName(QStringLiteral("umax = u0"));
    u0Limit_->setPen(QPen(kU0LimitColour, 1, Qt::DashLine));
    // The area fills the space between these two lines. They are never added to the chart
    // themselves, so their parent is what frees them.
    eulerShade_ = new QAreaSeries(new QLineSeries(chart_), new QLineSeries(chart_));
    eulerShade_->setName(QStringLiteral("моделирование расходится"));
    eulerShade_->setPen(Qt::NoPen);
    eulerShade_->setBrush(kEulerShadeColour);
    for (QAbstractSeries* mark : std::initializer_list<QAbstractSeries*>{eulerShade_, u0Limit_}) {
        chart_->addSeries(mark);
        mark->attachAxis(bottom_);
        mark->attachAxis(left_);
    }
    admissible_ = new QScatterSeries(chart_);
    admissible_->setName(QStringLiteral("наибольшая допустимая"));
    admissible_->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
    admissible_->setMarkerSize(11);
    admissible_->setColor(kAdmissibleColour);
    admissible_->setBorderColor(Qt::black);
    beyondScale_ = new QScatterSeries(chart_);
    beyondScale_->setName(QStringLiteral("umax за шкалой"));
    beyondScale_->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    beyondScale_->setMarkerSize(9);
    beyondScale_->setColor(kBeyondScaleColour);
    beyondScale_->setBorderColor(kBeyondScaleColour);
    for (auto [mark, axis] : {std::pair(admissible_, left_), std::pair(beyondScale_, right_)}) {
        chart_->addSeries(mark);
        mark->attachAxis(bottom_);
        mark->attachAxis(axis);
    }
    for (QScatterSeries* mark : {optimum_, admissible_, beyondScale_})
        QObject::connect(mark, &QScatterSeries::hovered, &connections_,
                         [this, mark](const QPointF&, bool hovered) { ShowHover(mark, hovered); });

    // One grid: the right axis's lines would cross the left one's.
    right_->setGridLineVisible(false);
    right_->setMinorGridLineVisible(false);
    // The margin before any legend band is added. PlaceTexts computes from this value rather than
    // from the current margin, so repeated calls do not pile up bands.
    baseBottomMargin_ = chart_->margins().bottom();
    legend_ = new LegendText(chart_);
    uRangeSwitch_ = new ClickableText(chart_, [this] { ShowFullURange(!fullURange_); });
    uRangeSwitch_->setVisible(false);
    // Connected only once both texts exist, since PlaceTexts uses them without a check.
    QObject::connect(chart_, &QChart::plotAreaChanged, &connections_, [this] { PlaceTexts(); });
    QObject::connect(chart_, &QGraphicsWidget::geometryChanged, &connections_, [this] { PlaceTexts(); });

    frame_.setSingleShot(true);
    frame_.setInterval(kFrameInterval);
    frame_.callOnTimeout([this] { Publish(); });
    // Comes last: it reads the marks, the legend and the switch, whose pointers have no initial
    // values.
    DrawMarks();
}

// Series 0 is the e curve, and the marks that belong to a sweep go with it. They vanish at once,
// while the curve's old line stays until the next Publish. An index outside the four series
// throws.
void ModalChart::ClearSeries(int index)
{
    if (index == 0) {
        optimum_->clear();
        optimum_->setColor(kOptimumColour);
        optimumHover_.clear();
        admissible_->clear();
        u0LimitAlfa_.reset();
        eulerRange_.reset();
        DrawMarks();
    }
    curves_.at(static_cast<std::size_t>(index)).points.Clear();
    Changed(index);
}

// The colour is kept per curve, not per point, so the last one given colours the whole line.
void ModalChart::AddPoint(int index, double x, double y, std::uint32_t colour)
{
    SeriesData& curve = curves_.at(static_cast<std::size_t>(index));
    curve.points.Add(QPointF(x, y));
    curve.colour = colour;
    Changed(index);
}

// Replaces the single point, so a second call moves the marker. The marker does not take part in
// fitting the axes.
void ModalChart::MarkOptimum(double alfa, double e)
{
    optimum_->replace({QPointF(alfa, e)});
    UpdateLegend();
}

void ModalChart::ShowLimit(const modalsynth::analysis::SweepSummary& summary)
{
    const bool beyond = summary.optimumBeyondU0;
    optimum_->setColor(beyond ? kBeyondU0Colour : kOptimumColour);
    // This text also decides the legend's wording for the optimum: UpdateLegend tests whether it
    // is empty, not the marker's colour.
    optimumHover_ = QString::fromStdString(modalsynth::analysis::OptimumBeyondU0Text(summary));
    if (beyond && summary.admissible)
        admissible_->replace({QPointF(summary.admissible->alfa, summary.admissible->e)});
    else
        admissible_->clear();
    UpdateLegend();
}

QString ModalChart::HoverText(const QAbstractSeries* mark) const
{
    if (mark == optimum_)
        return optimumHover_;
    if (mark == admissible_ && admissible_->count() > 0)
        return QStringLiteral("Наибольшая допустимая alfa перебора: %1 (umax ≤ u0 до нее включительно)")
            .arg(admissible_->at(0).x());
    if (mark == beyondScale_)
        return beyondScaleHover_;
    return QString();
}

// Leaving a mark, or entering one that has no text, hides the tooltip still on screen.
void ModalChart::ShowHover(const QAbstractSeries* mark, bool hovered)
{
    const QString text = HoverText(mark);
    if (hovered && !text.isEmpty())
        QToolTip::showText(QCursor::pos(), text);
    else
        QToolTip::hideText();
}

void ModalChart::ShowFullURange(bool full)
{
    fullURange_ = full;
    Rescale();
}

void ModalChart::ShowSweepChecks(const modalsynth::analysis::SweepChecks& checks)
{
    u0LimitAlfa_ = checks.u0LimitAlfa;
    // Dropped first, so that a sweep without divergence does not keep the previous sweep's
    // shading.
    eulerRange_.reset();
    // The swept alfas must not be empty when a divergence is reported, because the last of them
    // ends the shading.
    if (checks.euler.divergenceAlfa)
        eulerRange_ = std::pair<double, double>(*checks.euler.divergenceAlfa, checks.sweptAlfas.back());
    DrawMarks();
}

// The marks span the left axis's range, whatever it is now, and stay within
// the alfa axis (a picture file does not clip to the plot area); a mark that
// does not exist or falls outside is hidden, so that no picture holds an
// empty shape of it.
void ModalChart::DrawMarks()
{
    const double low = left_->min(), high = left_->max();
    std::optional<std::pair<double, double>> shade;
    // Clips the range to the alfa axis. On an axis of 0..10, a range of 3..12 is shaded over
    // 3..10, while 12..15 clips to 12..10 and is dropped. The strict comparison also drops a range
    // of zero width.
    if (eulerRange_ && std::max(eulerRange_->first, bottom_->min()) < std::min(eulerRange_->second, bottom_->max()))
        shade = std::pair(std::max(eulerRange_->first, bottom_->min()), std::min(eulerRange_->second, bottom_->max()));
    // Visibility is set before UpdateLegend runs, because the legend lists these two marks by
    // their visibility.
    u0Limit_->setVisible(u0LimitAlfa_.has_value());
    eulerShade_->setVisible(shade.has_value());
    UpdateLegend();
    if (u0LimitAlfa_)
        u0Limit_->replace({{*u0LimitAlfa_, low}, {*u0LimitAlfa_, high}});
    else
        u0Limit_->clear();
    if (shade) {
        eulerShade_->upperSeries()->replace({{shade->first, high}, {shade->second, high}});
        eulerShade_->lowerSeries()->replace({{shade->first, low}, {shade->second, low}});
    } else {
        eulerShade_->upperSeries()->clear();
        eulerShade_->lowerSeries()->clear();
    }
}

// A running timer is left alone rather than restarted, so a steady stream of points cannot keep
// postponing the drawing. Points arriving 10 and 20 ms after the first are drawn together with it
// at 40 ms.
void ModalChart::Changed(int index)
{
    curves_.at(static_cast<std::size_t>(index)).changed = true;
    if (!frame_.isActive())
        frame_.start();
}

void ModalChart::Publish()
{
    // A direct call takes over the pending frame, which would otherwise repeat the work.
    frame_.stop();
    for (int i = 0; i < kSeriesCount; ++i) {
        SeriesData& curve = curves_[static_cast<std::size_t>(i)];
        if (!curve.changed)
            continue;
        curve.changed = false;
        // Every point of a series comes in one colour, so the line takes it.
        if (!curve.points.Empty() && Series(i)->color() != FromBgr(curve.colour))
            Series(i)->setColor(FromBgr(curve.colour));
        // Swaps the whole list in one call instead of appending point by point; for a cleared
        // curve this empties the line.
        Series(i)->replace(curve.points.Points());
    }
    Rescale();
}

// Fits each axis nicely to the points of the series on it; an axis without
// points keeps the range 0..1, and a single value gets a margin around it.
void ModalChart::Rescale()
{
    // Starts inverted, so the first Take sets both ends and low > high afterwards means that no
    // points came.
    struct Range {
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        void Take(double from, double to) { low = std::min(low, from); high = std::max(high, to); }
    };
    Range x, yLeft, yRight;
    for (int i = 0; i < kSeriesCount; ++i) {
        const ThinnedCurve& curve = CurveOf(i);
        if (curve.Empty())
            continue;
        x.Take(curve.MinX(), curve.MaxX());
        (kSeriesLooks[i].onRightAxis ? yRight : yLeft).Take(curve.MinY(), curve.MaxY());
    }
    auto apply = [](QCategoryAxis* axis, Range r) {
        if (r.low > r.high)
            r = {0, 1};
        FitNicely(axis, r.low, r.high);
    };
    // u0 is the third series' value, the same at every alfa.
    const ThinnedCurve& limit = CurveOf(2);
    // Kept before the cap below, because the tooltip and the switch quote the true maximum.
    const double fullHigh = yRight.high;
    // With u0 = 10 the threshold is 20: a largest umax of 35 counts as far above, 15 does not. A
    // missing, zero or negative u0 never limits the axis.
    const bool farAboveU0 = !limit.Empty() && limit.MaxY() > 0 && fullHigh > kNearU0Factor * limit.MaxY();
    if (farAboveU0 && !fullURange_)
        yRight.high = kNearU0Factor * limit.MaxY();
    // All three axes are set before the marks, which read their limits back.
    apply(bottom_, x);
    apply(left_, yLeft);
    apply(right_, yRight);
    MarkBeyondScale(fullHigh, farAboveU0);
    DrawMarks();
}

// The umax points above the u axis stand at its top edge, just inside it;
// the switch offers the other range while there are such points.
void ModalChart::MarkBeyondScale(double uAxisFullHigh, bool farAboveU0)
{
    // The limit is the axis's actual end after fitting, not the cap that was asked for.
    const double top = right_->max(), span = right_->max() - right_->min();
    QList<QPointF> marks;
    // Reads the points already handed to the chart, so Publish must fill the series before
    // rescaling. On an axis of 0..20, a umax of 35 is drawn at 19.4.
    for (const QPointF& point : Series(1)->points())
        if (point.y() > top)
            marks << QPointF(point.x(), top - 0.03 * span);
    beyondScale_->replace(marks);
    beyondScale_->setVisible(!marks.isEmpty());
    beyondScaleHover_ = marks.isEmpty() ? QString()
                                        : QStringLiteral("umax за шкалой (до %1); щелчок по «вся шкала u» над графиком "
                                                         "показывает все")
                                              .arg(uAxisFullHigh);
    // Follows the data rather than the marks: at full range no point lies beyond the axis, yet the
    // switch must stay to lead back.
    uRangeSwitch_->setVisible(farAboveU0);
    uRangeSwitch_->setText(fullURange_ ? QStringLiteral("▼ шкала u около u0")
                                       : QStringLiteral("▲ вся шкала u (до %1)").arg(uAxisFullHigh));
    // The new text may have another width, and the switch is aligned by its right edge.
    PlaceTexts();
}

// Must run after any change to a mark's points, colour or visibility, since it keeps no state of
// its own.
void ModalChart::UpdateLegend()
{
    std::vector<LegendEntry> entries;
    // Only the first three series have legend names; the fourth is never listed.
    for (int i = 0; i < 3; ++i)
        if (Series(i)->count() > 0)
            entries.push_back({QStringLiteral("━━"), Series(i)->color(), kCurveNames[i]});
    if (optimum_->count() > 0)
        entries.push_back({QStringLiteral("●"), optimum_->color(),
                           optimumHover_.isEmpty() ? QStringLiteral("alfaопт") : QStringLiteral("alfaопт: umax > u0")});
    if (admissible_->count() > 0)
        entries.push_back({QStringLiteral("◆"), kAdmissibleColour, admissible_->name()});
    if (u0Limit_->isVisible())
        entries.push_back({QStringLiteral("╌╌"), kU0LimitColour, u0Limit_->name()});
    // The shading itself is nearly transparent, so its sign in the legend takes an opaque colour.
    if (eulerShade_->isVisible())
        entries.push_back({QStringLiteral("█"), QColor(255, 200, 120), eulerShade_->name()});
    if (beyondScale_->isVisible())
        entries.push_back({QStringLiteral("▲"), kBeyondScaleColour, beyondScale_->name()});
    legend_->SetEntries(entries);
    PlaceTexts();
}

// The legend below the plot, in a band the chart keeps free for it; the
// switch above the plot's right end.
void ModalChart::PlaceTexts()
{
    const QRectF bounds = chart_->boundingRect();
    // The width comes before the height is measured, because it decides how the text wraps. It is
    // kept at 1 or more for a chart that has no size yet.
    legend_->setTextWidth(std::max(1.0, bounds.width()));
    const double legendHeight = legend_->Names().isEmpty() ? 0 : legend_->boundingRect().height();
    QMargins margins = chart_->margins();
    const int bottom = baseBottomMargin_ + static_cast<int>(std::ceil(legendHeight));
    // Changing the margins can move the plot area, whose signal calls this method again; the
    // comparison ends that loop once the band fits.
    if (margins.bottom() != bottom) {
        margins.setBottom(bottom);
        chart_->setMargins(margins);
    }
    legend_->setPos(bounds.left(), bounds.bottom() - legendHeight);
    // Read after the margins are set, so that the switch follows the plot's new place.
    const QRectF plot = chart_->plotArea();
    const QRectF label = uRangeSwitch_->boundingRect();
    uRangeSwitch_->setPos(plot.right() - label.width(), plot.top() - label.height() - 2);
}
