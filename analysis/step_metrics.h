// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace modalsynth::analysis {

// One row of a run's trajectory: the start values at t = 0, then one row per
// completed pass with the t that pass ends at.
struct TrajectoryRow {
    double t, y, z2, u;
};

// The usual step-response figures against the set point 1 (the loop is of
// type 1, so 1 is its final value). Empty where a figure does not exist.
struct StepMetrics {
    std::optional<double> riseTime;       // first t with y >= 0.9 minus first t with y >= 0.1
    std::optional<double> settlingTime2;  // t of the row after the last one with |1 - y| > 0.02
    std::optional<double> settlingTime5;  // the same for a 5 % band
    double overshootPercent = 0;          // max(0, max y - 1) * 100
    double undershootPercent = 0;         // max(0, -min y) * 100
    double peak = 0;                      // max y
    double peakTime = 0;                  // first t of the peak
    double finalError = 0;                // 1 - y at the last row
    std::optional<double> iae;            // E, the run's integral of |1 - y| (completed runs)
    std::optional<double> e;              // x1 * E (completed runs)
    double ise = 0;                       // sum over the passes of (1 - y)^2 * dt
    double itae = 0;                      // sum over the passes of t * |1 - y| * dt
    double umax = 0;                      // largest u, the start value 0 included
    double umin = 0;                      // smallest u, the start value 0 included
};

// Computes the figures row by row, over every row, in constant memory.
class MetricsAccumulator {
public:
    explicit MetricsAccumulator(double dt) : dt_(dt) {}
    void Add(const TrajectoryRow& row);
    // The figures of the rows so far; `iae` and `e` are the caller's to set.
    StepMetrics Metrics() const;

private:
    struct Settling {
        double band;
        bool lastOutside = true;          // the last row was outside the band
        std::optional<double> enteredAt;  // t of the first row after the last one outside
        void Add(double t, double error);
    };
    double dt_;
    bool first_ = true;
    std::optional<double> at10_, at90_;
    Settling band2_{0.02, true, std::nullopt}, band5_{0.05, true, std::nullopt};
    double minY_ = 0, maxY_ = 0, peakTime_ = 0, lastY_ = 0;
    double ise_ = 0, itae_ = 0, umax_ = 0, umin_ = 0;
};

}  // namespace modalsynth::analysis
