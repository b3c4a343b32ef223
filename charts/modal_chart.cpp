#include "modal_chart.h"

#include "chart_style.h"

#include <algorithm>
#include <limits>

namespace {

QColor FromBgr(std::uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

struct SeriesLook {
    const char* name;
    Qt::GlobalColor storedColour;
    bool onRightAxis;
};

constexpr SeriesLook kSeriesLooks[ModalChart::kSeriesCount] = {
    {"Series1", Qt::red, false},
    {"Series2", Qt::green, true},
    {"Series3", Qt::yellow, true},
    {"Series4", Qt::blue, false},
};

}  // namespace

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
    optimum_->setColor(QColor(255, 140, 0));
    optimum_->setBorderColor(Qt::black);
    chart_->addSeries(optimum_);
    optimum_->attachAxis(bottom_);
    optimum_->attachAxis(left_);
    // The u0 limit and the Euler shading are no curves either.
    u0Limit_ = new QLineSeries(chart_);
    u0Limit_->setName(QStringLiteral("umax = u0"));
    u0Limit_->setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
    eulerShade_ = new QAreaSeries(new QLineSeries(chart_), new QLineSeries(chart_));
    eulerShade_->setName(QStringLiteral("моделирование расходится"));
    eulerShade_->setPen(Qt::NoPen);
    eulerShade_->setBrush(QColor(255, 170, 0, 50));
    for (QAbstractSeries* mark : std::initializer_list<QAbstractSeries*>{eulerShade_, u0Limit_}) {
        chart_->addSeries(mark);
        mark->attachAxis(bottom_);
        mark->attachAxis(left_);
    }
    frame_.setSingleShot(true);
    frame_.setInterval(kFrameInterval);
    frame_.callOnTimeout([this] { Publish(); });
}

void ModalChart::ClearSeries(int index)
{
    if (index == 0) {
        optimum_->clear();
        u0LimitAlfa_.reset();
        eulerRange_.reset();
        DrawMarks();
    }
    curves_.at(static_cast<std::size_t>(index)).points.Clear();
    Changed(index);
}

void ModalChart::AddPoint(int index, double x, double y, std::uint32_t colour)
{
    SeriesData& curve = curves_.at(static_cast<std::size_t>(index));
    curve.points.Add(QPointF(x, y));
    curve.colour = colour;
    Changed(index);
}

void ModalChart::MarkOptimum(double alfa, double e)
{
    optimum_->replace({QPointF(alfa, e)});
}

void ModalChart::ShowSweepChecks(const modalsynth::analysis::SweepChecks& checks)
{
    u0LimitAlfa_ = checks.u0LimitAlfa;
    eulerRange_.reset();
    if (checks.euler.divergenceAlfa)
        eulerRange_ = std::pair<double, double>(*checks.euler.divergenceAlfa, checks.sweptAlfas.back());
    DrawMarks();
}

// The marks span the left axis's range, whatever it is now; a mark that does
// not exist is hidden, so that no picture holds an empty shape of it.
void ModalChart::DrawMarks()
{
    const double low = left_->min(), high = left_->max();
    u0Limit_->setVisible(u0LimitAlfa_.has_value());
    eulerShade_->setVisible(eulerRange_.has_value());
    if (u0LimitAlfa_)
        u0Limit_->replace({{*u0LimitAlfa_, low}, {*u0LimitAlfa_, high}});
    else
        u0Limit_->clear();
    if (eulerRange_) {
        eulerShade_->upperSeries()->replace({{eulerRange_->first, high}, {eulerRange_->second, high}});
        eulerShade_->lowerSeries()->replace({{eulerRange_->first, low}, {eulerRange_->second, low}});
    } else {
        eulerShade_->upperSeries()->clear();
        eulerShade_->lowerSeries()->clear();
    }
}

void ModalChart::Changed(int index)
{
    curves_.at(static_cast<std::size_t>(index)).changed = true;
    if (!frame_.isActive())
        frame_.start();
}

void ModalChart::Publish()
{
    frame_.stop();
    for (int i = 0; i < kSeriesCount; ++i) {
        SeriesData& curve = curves_[static_cast<std::size_t>(i)];
        if (!curve.changed)
            continue;
        curve.changed = false;
        // Every point of a series comes in one colour, so the line takes it.
        if (!curve.points.Empty() && Series(i)->color() != FromBgr(curve.colour))
            Series(i)->setColor(FromBgr(curve.colour));
        Series(i)->replace(curve.points.Points());
    }
    Rescale();
}

// Fits each axis nicely to the points of the series on it; an axis without
// points keeps the range 0..1, and a single value gets a margin around it.
void ModalChart::Rescale()
{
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
    apply(bottom_, x);
    apply(left_, yLeft);
    apply(right_, yRight);
    DrawMarks();
}
