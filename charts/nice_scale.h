// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

// Axis scales a reader can take numbers from: the tick step is 1, 2, 2.5 or
// 5 times a power of ten, the ticks are its multiples, and every label has
// exactly the decimals the step needs (a 0.25 step prints 0.25, 0.50, 0.75).

struct NiceStep {
    double step;   // 1, 2, 2.5 or 5 × 10^k
    int decimals;  // what the step needs: 0.25 → 2, 2.5 → 1, 5 → 0
};

// The smallest nice step not below `rough` (rough > 0 and finite).
NiceStep NiceStepAtLeast(double rough);

struct NiceScale {
    double low, high;  // the axis range, both multiples of the step
    NiceStep tick;
};

// The range [low, high] widened to multiples of the smallest nice step that
// divides it into at most `maxIntervals` intervals. An empty or degenerate
// range gets a margin; a range that is not finite becomes 0..1.
NiceScale NiceScaleCovering(double low, double high, int maxIntervals = 8);

// The multiples of the step within [low, high], each as an integer times the
// step (no accumulated rounding).
std::vector<double> TickValues(double low, double high, double step);

// A tick's label with `decimals` decimals; never "-0.00".
QString TickLabel(double value, int decimals);
