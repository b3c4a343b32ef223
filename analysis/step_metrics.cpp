// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/step_metrics.h"

#include <algorithm>
#include <cmath>

namespace modalsynth::analysis {

// Reduces a run's trajectory to step-response figures row by row, keeping only running extremes,
// sums and crossing times. MetricsAccumulator::Add updates that state and feeds both settling
// bands, and Metrics derives the figures from it without changing it. Rows must arrive in time
// order, because crossing and entry times are taken from the row being added.
void MetricsAccumulator::Settling::Add(double t, double error)
{
    if (std::fabs(error) > band) {
        lastOutside = true;
        enteredAt.reset();
    } else if (lastOutside) {
        lastOutside = false;
        enteredAt = t;
    }
}

void MetricsAccumulator::Add(const TrajectoryRow& row)
{
    const double error = 1 - row.y;
    if (first_ || row.y > maxY_) {
        maxY_ = row.y;
        peakTime_ = row.t;
    }
    // The first row seeds the extremes, since the initial 0 would otherwise pass for a minimum in
    // a run that stays above it.
    minY_ = first_ ? row.y : std::min(minY_, row.y);
    if (!at10_ && row.y >= 0.1)
        at10_ = row.t;
    if (!at90_ && row.y >= 0.9)
        at90_ = row.t;
    band2_.Add(row.t, error);
    band5_.Add(row.t, error);
    // The start row is no pass: it adds nothing to the sums.
    if (!first_) {
        ise_ += error * error * dt_;
        itae_ += row.t * std::fabs(error) * dt_;
    }
    umax_ = std::max(first_ ? 0.0 : umax_, row.u);
    umin_ = std::min(first_ ? 0.0 : umin_, row.u);
    lastY_ = row.y;
    first_ = false;
}

StepMetrics MetricsAccumulator::Metrics() const
{
    StepMetrics m;
    if (at10_ && at90_)
        m.riseTime = *at90_ - *at10_;
    m.settlingTime2 = band2_.enteredAt;
    m.settlingTime5 = band5_.enteredAt;
    m.overshootPercent = std::max(0.0, maxY_ - 1) * 100;
    m.undershootPercent = std::max(0.0, -minY_) * 100;
    m.peak = maxY_;
    m.peakTime = peakTime_;
    m.finalError = 1 - lastY_;
    m.ise = ise_;
    m.itae = itae_;
    m.umax = umax_;
    m.umin = umin_;
    return m;
}

}  // namespace modalsynth::analysis
