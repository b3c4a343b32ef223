// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/loop_margins.h"

#include "analysis/closed_loop_poles.h"
#include "analysis/portable_math.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace modalsynth::analysis {
namespace {

// A real polynomial in x = w^2, lowest power first.
using Ascending = std::vector<double>;

// P(jw) = re(w^2) + j w im(w^2) for a polynomial P in s (highest power first).
struct AxisParts {
    Ascending re, im;
};

// Splits by the parity of the power: s^k at s = jw is real for even k and imaginary for odd k,
// with the sign changing at every second step. For s^2 + 3s + 2 the result is re = 2 - x and im =
// 3.
AxisParts SplitOnAxis(const std::vector<double>& highestFirst)
{
    AxisParts parts;
    const std::size_t degree = highestFirst.empty() ? 0 : highestFirst.size() - 1;
    // Both parts get at least one coefficient even for an empty polynomial, which Product relies
    // on. A zero left at the top is harmless, since PositiveRoots strips it.
    parts.re.assign(degree / 2 + 1, 0.0);
    parts.im.assign((degree + 1) / 2 + 1, 0.0);
    for (std::size_t k = 0; k <= degree && !highestFirst.empty(); ++k) {
        const double c = highestFirst[degree - k];  // coefficient of s^k; j^k alternates in pairs
        const std::size_t half = k / 2;
        (k % 2 == 0 ? parts.re : parts.im)[half] += half % 2 == 0 ? c : -c;
    }
    return parts;
}

// The shorter polynomial counts as padded with zeros at its high powers; a bFactor of -1 gives the
// difference.
Ascending Sum(const Ascending& a, const Ascending& b, double bFactor = 1)
{
    Ascending sum(std::max(a.size(), b.size()), 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        sum[i] += a[i];
    for (std::size_t i = 0; i < b.size(); ++i)
        sum[i] += bFactor * b[i];
    return sum;
}

Ascending Product(const Ascending& a, const Ascending& b, std::size_t shift = 0)
{
    // The shift multiplies the product by x^shift. Neither factor may be empty, or the size
    // computed here would be wrong.
    Ascending product(a.size() + b.size() - 1 + shift, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            product[i + j + shift] += a[i] * b[j];
    return product;
}

// |P(jw)|^2 = re^2 + x im^2.
Ascending SquaredMagnitude(const AxisParts& p)
{
    return Sum(Product(p.re, p.re), Product(p.im, p.im, 1));
}

double Evaluate(const Ascending& p, double x)
{
    double value = 0;
    for (auto c = p.rbegin(); c != p.rend(); ++c)
        value = value * x + *c;
    return value;
}

std::complex<double> EvaluateOnAxis(const std::vector<double>& highestFirst, double w)
{
    std::complex<double> value = 0;
    const std::complex<double> s(0, w);
    for (double c : highestFirst)
        value = value * s + c;
    return value;
}

// Newton's method on p from x, kept while it lowers |p|.
double Polish(const Ascending& p, double x)
{
    double residual = std::fabs(Evaluate(p, x));
    // Stops at an exact zero or after 60 steps, so the loop ends whatever the polynomial.
    for (int i = 0; i < 60 && residual > 0; ++i) {
        double value = 0, slope = 0;
        for (auto c = p.rbegin(); c != p.rend(); ++c) {
            // One Horner pass yields the value and the derivative. The slope must be updated
            // first, because it needs the value from before this coefficient.
            slope = slope * x + value;
            value = value * x + *c;
        }
        if (slope == 0)
            break;
        const double next = x - value / slope;
        const double nextResidual = std::fabs(Evaluate(p, next));
        // Written as a negation so that a NaN residual also stops the loop, leaving x at the last
        // point that improved.
        if (!(nextResidual < residual))
            break;
        x = next;
        residual = nextResidual;
    }
    return x;
}

// The real positive roots of p, polished, ascending, without repeats. The
// variable is scaled so that the first and last coefficients are equal in
// size before the eigenvalues are taken.
std::vector<double> PositiveRoots(Ascending p)
{
    // Padding and cancelled terms leave exact zeros at the top. They must go, because the scale
    // below divides by the last coefficient.
    while (!p.empty() && p.back() == 0)
        p.pop_back();
    const auto lowest = std::find_if(p.begin(), p.end(), [](double c) { return c != 0; });
    p.erase(p.begin(), lowest);  // a root at x = 0 is no crossover
    std::vector<double> roots;
    if (p.size() < 2)
        return roots;
    const double degree = static_cast<double>(p.size() - 1);
    // With x = scale * y the end coefficients become equal in size. For x^2 - 400 the scale is 20,
    // the scaled polynomial is y^2 - 1 after division by the largest coefficient, and its root y =
    // 1 gives x = 20.
    const double scale = portable::Pow(std::fabs(p.front() / p.back()), 1 / degree);
    std::vector<double> scaled(p.size());
    double power = 1, largest = 0;
    for (std::size_t k = 0; k < p.size(); ++k, power *= scale) {
        // Stored in reverse, since PolynomialRoots takes the highest power first while p starts
        // with the lowest.
        scaled[p.size() - 1 - k] = p[k] * power;
        largest = std::max(largest, std::fabs(p[k] * power));
    }
    for (double& c : scaled)
        c /= largest;
    for (const std::complex<double>& root : PolynomialRoots(scaled)) {
        // A double real root can come back as a pair with small imaginary parts, so these are
        // compared with the modulus instead of with zero. The pair is merged again below.
        if (root.real() <= 0 || std::fabs(root.imag()) > 1e-6 * portable::Abs(root))
            continue;
        // Scaled back first, because the polishing works on the unscaled p. It may carry x out of
        // the positive range, hence the test that follows.
        const double x = Polish(p, root.real() * scale);
        if (x > 0 && std::isfinite(x))
            roots.push_back(x);
    }
    std::sort(roots.begin(), roots.end());
    // Relies on the sorting: b is never below a. The tolerance is relative, so 2 and 2.0000001
    // count as one root and the smaller is kept.
    roots.erase(std::unique(roots.begin(), roots.end(), [](double a, double b) { return b - a <= 1e-7 * b; }),
                roots.end());
    return roots;
}

double Degrees(double radians) { return radians * 180 / std::numbers::pi; }

double PhaseMarginDeg(std::complex<double> loop)
{
    // Brings the margin into (-180, 180]. An angle of -120 gives 60; an angle of 170 gives 350 and
    // then -10, a negative margin.
    const double margin = 180 + Degrees(portable::Arg(loop));
    return margin > 180 ? margin - 360 : margin;
}

// The moduli of the nonzero roots of a polynomial.
void AddRootFrequencies(const std::vector<double>& highestFirst, std::vector<double>& frequencies)
{
    // Roots at zero, such as those of integrators, are skipped because a logarithmic grid cannot
    // start from zero.
    for (const std::complex<double>& root : PolynomialRoots(highestFirst))
        if (const double modulus = portable::Abs(root); modulus > 0 && std::isfinite(modulus))
            frequencies.push_back(modulus);
}

std::vector<double> HighestFirstSum(const std::vector<double>& a, const std::vector<double>& b)
{
    // Constant terms stand last, so the lists are aligned at their ends: {5} and {1, 2} give {1,
    // 7}.
    std::vector<double> sum(std::max(a.size(), b.size()), 0.0);
    std::copy(a.begin(), a.end(), sum.end() - static_cast<std::ptrdiff_t>(a.size()));
    for (std::size_t i = 0; i < b.size(); ++i)
        sum[sum.size() - b.size() + i] += b[i];
    return sum;
}

// The limit of |S(jw)| = |D| / |D + N| as w grows without bound, from the
// highest power present in D or N + D: 0 when N has the higher degree.
double SensitivityAtInfinity(const std::vector<double>& denominator, const std::vector<double>& closed)
{
    // Pads D to the length of closed, which must not be shorter; HighestFirstSum guarantees that.
    // The first power present in either then decides. With D = s + 1 and N = 2s the sum is 3s + 1
    // and the limit is 1/3.
    std::vector<double> d(closed.size() - denominator.size(), 0.0);
    d.insert(d.end(), denominator.begin(), denominator.end());
    for (std::size_t k = 0; k < closed.size(); ++k)
        if (d[k] != 0 || closed[k] != 0)
            return d[k] == 0 ? 0 : closed[k] == 0 ? std::numeric_limits<double>::infinity()
                                                  : std::fabs(d[k] / closed[k]);
    return 0;
}

// Ms: |S(jw)|^2 = |D|^2 / |D + N|^2 on a log grid from a hundredth of the
// lowest characteristic frequency (root moduli of N, D and N + D, and the
// crossovers) to a hundred times the highest, 100 points a decade; every grid
// maximum within 10 % of the largest is refined by golden-section search
// between its neighbours; the limit as w grows without bound wins when it is
// larger (then at w = infinity).
void FindSensitivityPeak(const std::vector<double>& numerator, const std::vector<double>& denominator,
                         const AxisParts& d, std::vector<double> frequencies, LoopMargins& margins)
{
    const std::vector<double> closed = HighestFirstSum(numerator, denominator);
    AddRootFrequencies(numerator, frequencies);
    AddRootFrequencies(denominator, frequencies);
    AddRootFrequencies(closed, frequencies);
    // Used when no characteristic frequency exists, as with constant polynomials.
    double low = 1e-3, high = 1e3;
    if (!frequencies.empty()) {
        const auto [lowest, highest] = std::minmax_element(frequencies.begin(), frequencies.end());
        low = *lowest / 100;
        high = *highest * 100;
    }
    const Ascending dMagnitude = SquaredMagnitude(d);
    const Ascending closedMagnitude = SquaredMagnitude(SplitOnAxis(closed));
    auto squaredSensitivity = [&](double logW) {
        // The argument is ln w, and the polynomials take x = w^2, hence the factor 2.
        const double x = portable::Exp(2 * logW);
        const double c = Evaluate(closedMagnitude, x);
        // A zero of N + D on the imaginary axis makes the sensitivity unbounded there.
        return c == 0 ? std::numeric_limits<double>::infinity() : Evaluate(dMagnitude, x) / c;
    };
    constexpr double kPointsPerDecade = 100, kMostDecades = 1000;
    // The cap bounds the grid to 100001 points, even when the characteristic frequencies lie
    // extremely far apart.
    const double decades = std::min(portable::Log10(high) - portable::Log10(low), kMostDecades);
    const int steps = std::max(2, static_cast<int>(std::ceil(decades * kPointsPerDecade)));
    const double from = portable::Log(low), step = decades * portable::Log(10.0) / steps;
    std::vector<double> grid(static_cast<std::size_t>(steps) + 1);
    for (std::size_t i = 0; i < grid.size(); ++i)
        grid[i] = squaredSensitivity(from + step * static_cast<double>(i));
    const double gridPeak = *std::max_element(grid.begin(), grid.end());
    double bestValue = -1, bestLogW = from;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        // An end of the grid needs to beat only its one neighbour, and equality counts, so flat
        // stretches are not missed.
        const bool localMaximum = (i == 0 || grid[i] >= grid[i - 1]) && (i + 1 == grid.size() || grid[i] >= grid[i + 1]);
        // The values are squared, so 10 % below the peak means 0.9^2 = 0.81. Lower maxima are
        // still refined because the true top between grid points may exceed the grid's own peak.
        if (!localMaximum || grid[i] < 0.81 * gridPeak)
            continue;
        double a = from + step * static_cast<double>(i == 0 ? 0 : i - 1);
        double b = from + step * static_cast<double>(std::min(i + 1, grid.size() - 1));
        const double ratio = (std::sqrt(5.0) - 1) / 2;
        // The golden ratio lets one inner point serve again in the narrowed interval, so each step
        // costs one evaluation. The reused point must be copied before its old place is
        // overwritten.
        double c = b - ratio * (b - a), e = a + ratio * (b - a);
        double fc = squaredSensitivity(c), fe = squaredSensitivity(e);
        while (b - a > 1e-12) {
            if (fc >= fe) {
                b = e, e = c, fe = fc;
                c = b - ratio * (b - a), fc = squaredSensitivity(c);
            } else {
                a = c, c = e, fc = fe;
                e = a + ratio * (b - a), fe = squaredSensitivity(e);
            }
        }
        // The grid point itself competes too, so the refinement can never end below the value it
        // started from.
        const double candidates[][2] = {{grid[i], from + step * static_cast<double>(i)}, {fc, c}, {fe, e}};
        for (const auto& [value, logW] : candidates)
            if (value > bestValue) {
                bestValue = value;
                bestLogW = logW;
            }
    }
    margins.sensitivityPeak = std::sqrt(bestValue);
    margins.sensitivityPeakFrequency = portable::Exp(bestLogW);
    const double atInfinity = SensitivityAtInfinity(denominator, closed);
    // A tie keeps the finite frequency. Users of the peak frequency must expect infinity here, as
    // BodeSpan does.
    if (atInfinity > margins.sensitivityPeak) {
        margins.sensitivityPeak = atInfinity;
        margins.sensitivityPeakFrequency = std::numeric_limits<double>::infinity();
    }
}

}  // namespace

double GainMarginDb(double factor) { return 20 * portable::Log10(factor); }

LoopMargins ComputeLoopMargins(const std::vector<double>& numerator, const std::vector<double>& denominator)
{
    const AxisParts n = SplitOnAxis(numerator), d = SplitOnAxis(denominator);
    LoopMargins margins;
    std::vector<double> frequencies;

    // Im(N conj D) = w (n.im d.re - n.re d.im); Re(N conj D) = n.re d.re + x n.im d.im.
    const Ascending imaginary = Sum(Product(n.im, d.re), Product(n.re, d.im), -1);
    // Roots of the imaginary part are the frequencies where the loop is real, on either side of
    // zero.
    for (double x : PositiveRoots(imaginary)) {
        const double w = std::sqrt(x);
        const std::complex<double> loop = portable::Divide(EvaluateOnAxis(numerator, w), EvaluateOnAxis(denominator, w));
        // Evaluates the loop directly to confirm the root and keeps only the negative real axis. A
        // modulus of 0.25 there gives a gain margin of 4, about 12 dB.
        if (loop.real() < 0 && std::fabs(loop.imag()) <= 1e-6 * portable::Abs(loop)) {
            margins.phaseCrossovers.push_back({w, 1 / portable::Abs(loop)});
            frequencies.push_back(w);
        }
    }
    const Ascending magnitudeDifference = Sum(SquaredMagnitude(n), SquaredMagnitude(d), -1);
    for (double x : PositiveRoots(magnitudeDifference)) {
        const double w = std::sqrt(x);
        const std::complex<double> loop = portable::Divide(EvaluateOnAxis(numerator, w), EvaluateOnAxis(denominator, w));
        // The logarithm treats moduli slightly above and below 1 alike, and rejects roots that
        // rounding has moved off the crossover.
        if (std::fabs(portable::Log(portable::Abs(loop))) <= 1e-6) {
            margins.gainCrossovers.push_back({w, PhaseMarginDeg(loop)});
            frequencies.push_back(w);
        }
    }

    // Picks the factor nearest to 1 as a ratio, whether the gain would rise or fall. Of 0.5 and 3
    // it takes 0.5, as |ln 0.5| = 0.69 is below ln 3 = 1.10.
    for (const PhaseCrossover& crossover : margins.phaseCrossovers)
        if (!margins.gainMargin ||
            std::fabs(portable::Log(crossover.gainMargin)) < std::fabs(portable::Log(margins.gainMargin->gainMargin)))
            margins.gainMargin = crossover;
    for (const GainCrossover& crossover : margins.gainCrossovers) {
        // The comparison is signed, so a negative margin wins over any positive one.
        if (!margins.phaseMargin || crossover.phaseMarginDeg < margins.phaseMargin->phaseMarginDeg)
            margins.phaseMargin = crossover;
        if (crossover.phaseMarginDeg > 0) {
            // The margin in radians over the frequency gives seconds. The smallest delay may
            // belong to another crossover than the phase margin: 30 degrees at 1 rad/s allow 0.52
            // s, but 60 degrees at 10 rad/s only 0.10 s.
            const double delay = crossover.phaseMarginDeg * std::numbers::pi / 180 / crossover.frequency;
            margins.delayMargin = std::min(margins.delayMargin.value_or(delay), delay);
        }
    }
    FindSensitivityPeak(numerator, denominator, d, std::move(frequencies), margins);
    return margins;
}

}  // namespace modalsynth::analysis
