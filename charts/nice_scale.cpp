// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/nice_scale.h"

#include <algorithm>
#include <cmath>

// Picks round tick steps and derives axis ranges, tick positions and labels from them.
// NiceScaleCovering asks NiceStepAtLeast for ever larger steps until the widened range fits; the
// resulting step and decimals are what TickValues and TickLabel take.
NiceStep NiceStepAtLeast(double rough)
{
    // For 0.03 the unit is 0.01, and 0.05 is the first candidate large enough, with 2 decimals.
    const int exponent = static_cast<int>(std::floor(std::log10(rough)));
    const double unit = std::pow(10.0, exponent);
    // Mantissas in ascending order, each with the decimals it adds to 10^k.
    const struct {
        double mantissa;
        int extraDecimals;
    } steps[] = {{1, 0}, {2, 0}, {2.5, 1}, {5, 0}, {10, -1}};
    for (const auto& candidate : steps) {
        const double step = candidate.mantissa * unit;
        // The relative slack absorbs log10's rounding at exact powers of ten.
        if (step >= rough * (1 - 1e-12))
            return {step, std::max(0, candidate.extraDecimals - exponent)};
    }
    return {10 * unit, std::max(0, -exponent - 1)};
}

NiceScale NiceScaleCovering(double low, double high, int maxIntervals)
{
    if (!std::isfinite(low) || !std::isfinite(high) || low > high)
        return {0, 1, NiceStepAtLeast(1.0 / maxIntervals)};
    // A single value of 5 becomes 4.5..5.5, and 0 becomes -1..1.
    if (low == high) {
        const double margin = low == 0 ? 1 : std::fabs(low) * 0.1;
        low -= margin;
        high += margin;
    }
    // For 1.5..9.4 and 8 intervals, step 1 gives 1..10, which is 9 intervals, so step 2 follows
    // with 0..10.
    NiceStep tick = NiceStepAtLeast((high - low) / maxIntervals);
    for (;;) {
        const double first = std::floor(low / tick.step + 1e-9), last = std::ceil(high / tick.step - 1e-9);
        if (last - first <= maxIntervals)
            return {first * tick.step, last * tick.step, tick};
        // Snapping outwards added an interval too many: the next step.
        tick = NiceStepAtLeast(tick.step * (1 + 1e-9));
    }
}

std::vector<double> TickValues(double low, double high, double step)
{
    std::vector<double> ticks;
    // The slack keeps end ticks: 0.3 / 0.1 comes out just below 3.
    const double first = std::ceil(low / step - 1e-9), last = std::floor(high / step + 1e-9);
    for (double i = first; i <= last; ++i)
        ticks.push_back(i * step);
    return ticks;
}

QString TickLabel(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // True when all digits are zeros: "-0.00" loses its sign, "-0.05" keeps it.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 1 - (decimals > 0))
        text.remove(0, 1);
    return text;
}
