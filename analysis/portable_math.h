// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>

// The elementary functions of the frequency response and the stability
// margins, with the same bits on every C library and C++ library. glibc and
// musl (libstdc++ and libc++ for complex numbers) round log10, atan2, hypot
// and complex division differently in the last bit; these functions use only
// the extended type's +, -, *, /, square root and comparisons, which give the
// same bits natively (x87) and in software, and round to double once at the
// end. With 64-bit intermediates the result is within 1 unit in the last place
// and correctly rounded in nearly all cases.
namespace modalsynth::analysis::portable {

// The natural logarithm: x = m 2^e with m in [sqrt(1/2), sqrt(2)), log m by
// the series of 2 atanh((m - 1) / (m + 1)). log(1) = +0, log(0) = -inf,
// log(x < 0) = NaN.
double Log(double x);

// The decimal logarithm, the natural one times 1 / ln 10 in extended
// precision: exact powers of 10 give exact integers.
double Log10(double x);

// e^x: x = k ln 2 + r with |r| <= ln 2 / 2 (exact), e^r by its Taylor series,
// scaled by 2^k in the extended range, so denormal results are rounded once.
double Exp(double x);

// x^y, as exp(y log x) with the exponent of x split off exactly. The special
// values as C's pow: x^0 = 1, 1^y = 1, a negative x only with an integer y.
// Within 1 unit in the last place; correctly rounded nearly always for
// |y log x| below about 100.
double Pow(double x, double y);

// The angle of (x, y) in [-pi, pi], with C's atan2 for zeros, infinities and
// NaN: the ratio of the smaller to the larger part, its arctangent by three
// argument halvings and the series, moved into its octant.
double Atan2(double y, double x);

// |z|: the square root of the sum of squares in extended precision, where
// no square overflows or underflows; infinite when a part is, even with a NaN.
double Abs(std::complex<double> z);

// a / b as a conj(b) / |b|^2 in extended precision (no overflow or underflow
// of the intermediates for double operands); zeros and infinities as C's
// complex division (b = 0 gives infinities, an infinite a over a finite b
// infinities, a finite a over an infinite b zeros).
std::complex<double> Divide(std::complex<double> a, std::complex<double> b);

// arg z, as Atan2(imag, real).
inline double Arg(std::complex<double> z) { return Atan2(z.imag(), z.real()); }

}  // namespace modalsynth::analysis::portable
