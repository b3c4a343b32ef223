// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/portable_math.h"

#include "model/float_ops.h"

#include <array>
#include <cmath>
#include <limits>

namespace modalsynth::analysis::portable {
namespace {

// Constants as a double and the double nearest the rest; their extended sum
// is the constant to 64 bits.
constexpr double kLn2High = 0x1.62e42fefa39efp-1, kLn2Low = 0x1.abc9e3b39803fp-56;
constexpr double kPiHigh = 0x1.921fb54442d18p+1, kPiLow = 0x1.1a62633145c07p-53;
constexpr double kInverseLn10High = 0x1.bcb7b1526e50ep-2, kInverseLn10Low = 0x1.95355baaafad3p-57;
constexpr double kInverseLn2 = 0x1.71547652b82fep+0;

Ext Pi() { return Ext(kPiHigh) + Ext(kPiLow); }

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// value 2^exponent, exact in the extended range (its steps are doubles).
Ext Scaled(Ext value, int exponent)
{
    while (exponent != 0) {
        const int step = exponent > 1000 ? 1000 : exponent < -1000 ? -1000 : exponent;
        value = value * Ext(std::ldexp(1.0, step));
        exponent -= step;
    }
    return value;
}

// The series' coefficients, worked out once: divisions cost most in the
// software type. (-1)^k / (2k + 1) when `alternating`, else 1 / (2k + 1).
template <std::size_t Terms, bool Alternating>
const std::array<Ext, Terms>& InverseOdd()
{
    static const std::array<Ext, Terms> table = [] {
        std::array<Ext, Terms> values;
        for (std::size_t k = 0; k < Terms; ++k)
            values[k] = Ext(Alternating && k % 2 == 1 ? -1 : 1) / Ext(static_cast<int>(2 * k + 1));
        return values;
    }();
    return table;
}

// 1 / n! for n = 0 .. Terms - 1.
template <std::size_t Terms>
const std::array<Ext, Terms>& InverseFactorials()
{
    static const std::array<Ext, Terms> table = [] {
        std::array<Ext, Terms> values;
        values[0] = Ext(1);
        for (std::size_t n = 1; n < Terms; ++n)
            values[n] = values[n - 1] / Ext(static_cast<int>(n));
        return values;
    }();
    return table;
}

// The polynomial with the given coefficients (lowest power first) at x.
template <std::size_t Terms>
Ext Horner(const std::array<Ext, Terms>& coefficients, Ext x)
{
    Ext sum = coefficients[Terms - 1];
    for (std::size_t k = Terms - 1; k-- > 0;)
        sum = coefficients[k] + x * sum;
    return sum;
}

// log m for m in [sqrt(1/2), sqrt(2)): 2 s (1 + s^2/3 + s^4/5 + ...) with
// s = (m - 1) / (m + 1), |s| <= 0.1716; 15 terms leave less than 2^-66.
Ext LogNearOne(double m)
{
    const Ext s = (Ext(m) - Ext(1)) / (Ext(m) + Ext(1));
    const Ext s2 = s * s;
    constexpr std::size_t kTerms = 15;
    const std::array<Ext, kTerms>& coefficients = InverseOdd<kTerms, false>();
    // The terms after the first: s^2 (1/3 + s^2/5 + ...).
    Ext tail = coefficients[kTerms - 1];
    for (std::size_t k = kTerms - 1; k-- > 1;)
        tail = coefficients[k] + s2 * tail;
    const Ext twiceS = s + s;
    return twiceS + twiceS * (s2 * tail);
}

// m with x = m 2^exponent and m in [sqrt(1/2), sqrt(2)), exactly, for a
// finite x > 0.
double SignificandNearOne(double x, int& exponent)
{
    double m = std::frexp(x, &exponent);
    if (m < 0x1.6a09e667f3bcdp-1) {  // sqrt(1/2)
        m *= 2;
        --exponent;
    }
    return m;
}

// log x for finite x > 0, in extended precision: e ln 2 + log m, where
// e times the double part of ln 2 is exact (11 + 53 bits).
Ext ExtendedLog(double x)
{
    int exponent = 0;
    const double m = SignificandNearOne(x, exponent);
    const Ext e(exponent);
    return e * Ext(kLn2High) + (e * Ext(kLn2Low) + LogNearOne(m));
}

// The special values of the logarithms; true when `result` is set.
bool LogSpecial(double x, double& result)
{
    if (std::isnan(x) || x == kInfinity)
        result = x;
    else if (x == 0)
        result = -kInfinity;
    else if (x < 0)
        result = kNaN;
    else
        return false;
    return true;
}

// e^z = significand 2^exponent: z = k ln 2 + r, where for |z| < 1400 both
// k (ln 2's double part) (11 + 53 bits) and z minus it (multiples of z's last
// place, |r| < 1/2) are exact, then e^r by Taylor's polynomial of degree 18
// (0.35^19 / 19! < 2^-70).
struct ExtendedPower {
    Ext significand;
    int exponent;
};
ExtendedPower ExtendedExp(Ext z)
{
    const double k = std::round(static_cast<double>(z) * kInverseLn2);
    const Ext r = (z - Ext(k) * Ext(kLn2High)) - Ext(k) * Ext(kLn2Low);
    return {Horner(InverseFactorials<19>(), r), static_cast<int>(k)};
}

}  // namespace

double Log(double x)
{
    double result = 0;
    if (LogSpecial(x, result))
        return result;
    return static_cast<double>(ExtendedLog(x));
}

double Log10(double x)
{
    double result = 0;
    if (LogSpecial(x, result))
        return result;
    return static_cast<double>(ExtendedLog(x) * (Ext(kInverseLn10High) + Ext(kInverseLn10Low)));
}

double Exp(double x)
{
    if (std::isnan(x))
        return x;
    if (x > 1000)
        return kInfinity;
    if (x < -1000)
        return 0;
    const ExtendedPower power = ExtendedExp(Ext(x));
    return static_cast<double>(Scaled(power.significand, power.exponent));
}

double Pow(double x, double y)
{
    if (y == 0 || x == 1)
        return 1;
    if (std::isnan(x) || std::isnan(y))
        return kNaN;
    const bool integer = std::isinf(y) || std::floor(y) == y;
    if (x < 0 && !integer)
        return kNaN;
    // Odd integers are below 2^53 in size; fmod is exact.
    const bool negative = x < 0 && std::isfinite(y) && std::fabs(std::fmod(y, 2.0)) == 1;
    const double ax = std::fabs(x);
    double magnitude = 0;
    if (ax == 1)
        magnitude = 1;  // (-1)^(+-inf) = 1 as well
    else if (ax == 0 || std::isinf(ax) || std::isinf(y))
        magnitude = (ax > 1) == (y > 0) ? kInfinity : 0;
    else {
        // x = m 2^e: x^y = 2^(e y) m^y, e y exact in extended precision
        // (11 + 53 bits), split into its nearest integer n and f = e y - n.
        int e = 0;
        const double m = SignificandNearOne(ax, e);
        const Ext ey = Ext(e) * Ext(y);
        const double n = std::round(static_cast<double>(ey));
        const Ext logM = LogNearOne(m);
        const Ext z = (ey - Ext(n)) * (Ext(kLn2High) + Ext(kLn2Low)) + Ext(y) * logM;
        if (std::fabs(n) > 3000 || z > Ext(3000) || z < Ext(-3000))
            magnitude = (n + static_cast<double>(z) > 0) ? kInfinity : 0;
        else {
            const ExtendedPower power = ExtendedExp(z);
            magnitude = static_cast<double>(Scaled(power.significand, power.exponent + static_cast<int>(n)));
        }
    }
    return negative ? -magnitude : magnitude;
}

double Atan2(double y, double x)
{
    if (std::isnan(x) || std::isnan(y))
        return kNaN;
    const Ext pi = Pi(), halfPi = pi / Ext(2);
    const double ax = std::fabs(x), ay = std::fabs(y);
    Ext angle = Ext(0);  // in [0, pi], the angle of (|x|, |y|) mirrored when x < 0
    if (ay == 0)
        angle = std::signbit(x) ? pi : Ext(0);
    else if (ax == 0)
        angle = halfPi;
    else if (std::isinf(ax) || std::isinf(ay)) {
        const Ext quarter = halfPi / Ext(2);
        angle = std::isinf(ax) && std::isinf(ay) ? quarter : std::isinf(ay) ? halfPi : Ext(0);
        if (x < 0)
            angle = pi - angle;
    } else {
        // atan t for t = smaller / larger in (0, 1]: three halvings,
        // atan t = 2 atan(t / (1 + sqrt(1 + t^2))), bring t below tan(pi/32)
        // = 0.0985; then t (1 - t^2/3 + t^4/5 - ...) to 11 terms (< 2^-70).
        const bool steep = ay > ax;
        Ext t = steep ? Ext(ax) / Ext(ay) : Ext(ay) / Ext(ax);
        for (int i = 0; i < 3; ++i)
            t = t / (Ext(1) + Sqrt(Ext(1) + t * t));
        const Ext atan = Ext(8) * (t * Horner(InverseOdd<12, true>(), t * t));
        angle = steep ? halfPi - atan : atan;
        if (x < 0)
            angle = pi - angle;
    }
    const double result = static_cast<double>(angle);
    return std::signbit(y) ? -result : result;
}

double Abs(std::complex<double> z)
{
    const double re = z.real(), im = z.imag();
    if (std::isinf(re) || std::isinf(im))
        return kInfinity;
    if (std::isnan(re) || std::isnan(im))
        return kNaN;
    return static_cast<double>(Sqrt(Ext(re) * Ext(re) + Ext(im) * Ext(im)));
}

std::complex<double> Divide(std::complex<double> a, std::complex<double> b)
{
    const double ar = a.real(), ai = a.imag(), br = b.real(), bi = b.imag();
    const bool aNaN = std::isnan(ar) || std::isnan(ai), bNaN = std::isnan(br) || std::isnan(bi);
    const bool aInfinite = std::isinf(ar) || std::isinf(ai), bInfinite = std::isinf(br) || std::isinf(bi);
    if (!aNaN && !bNaN && !aInfinite && !bInfinite && (br != 0 || bi != 0)) {
        const Ext norm = Ext(br) * Ext(br) + Ext(bi) * Ext(bi);
        const Ext re = (Ext(ar) * Ext(br) + Ext(ai) * Ext(bi)) / norm;
        const Ext im = (Ext(ai) * Ext(br) - Ext(ar) * Ext(bi)) / norm;
        return {static_cast<double>(re), static_cast<double>(im)};
    }
    // The special cases as C's complex division recovers them.
    if (br == 0 && bi == 0 && !aNaN) {
        const double infinity = std::copysign(kInfinity, br);
        return {infinity * ar, infinity * ai};
    }
    if (aInfinite && !bInfinite && !bNaN) {
        const double r = std::copysign(std::isinf(ar) ? 1.0 : 0.0, ar), i = std::copysign(std::isinf(ai) ? 1.0 : 0.0, ai);
        return {kInfinity * (r * br + i * bi), kInfinity * (i * br - r * bi)};
    }
    if (bInfinite && !aInfinite && !aNaN) {
        const double r = std::copysign(std::isinf(br) ? 1.0 : 0.0, br), i = std::copysign(std::isinf(bi) ? 1.0 : 0.0, bi);
        return {0.0 * (ar * r + ai * i), 0.0 * (ai * r - ar * i)};
    }
    return {kNaN, kNaN};
}

}  // namespace modalsynth::analysis::portable
