// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/closed_loop_poles.h"

#include "analysis/four_digits.h"
#include "analysis/portable_math.h"
#include "model/coefficients.h"
#include "model/exceptions.h"

#include <Eigen/Dense>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

namespace modalsynth::analysis {
namespace {

std::vector<double> Multiply(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> product(a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            product[i + j] += a[i] * b[j];
    return product;
}

// The true closed-loop polynomial with the modal coefficients of alfa in
// exact form for the pattern's shape and w = alfa / sigma: Ku Ke = a2 w^3,
// Ku Ke b2 = c2 a2 w - a1 and Ku Ke b1 = c1 a2 w^2 - 1, so no rounding of
// the coefficients enters.
std::vector<double> ExactLoopPolynomial(const ModelParameters& model, PatternShape shape, double sigma, double alfa)
{
    const double a2 = model.a2, a1 = model.a1, part = model.part;
    const double w = alfa / sigma;
    std::vector<double> polynomial = Multiply({a2, a1, 1.0, 0.0}, {part * part, 2 * part, 1.0});
    const double feedback[] = {shape.c2 * a2 * w - a1, shape.c1 * a2 * w * w - 1, a2 * w * w * w};
    for (std::size_t i = 0; i < 3; ++i)
        polynomial[polynomial.size() - 3 + i] += feedback[i];
    return polynomial;
}

// The largest modulus of the values, by the square root of the sum of squares
// (each scaled by the same power of 2, exactly) rather than by the C library's
// hypot, which differs in its last bit between C libraries.
template <typename Values>
double LargestMagnitude(const Values& values)
{
    double largestPart = 0;
    for (const auto& value : values)
        largestPart = std::max({largestPart, std::abs(value.real()), std::abs(value.imag())});
    if (largestPart == 0 || !std::isfinite(largestPart))
        return largestPart;
    const int exponent = std::ilogb(largestPart);
    double largestSquare = 0;
    for (const auto& value : values) {
        const double re = std::ldexp(value.real(), -exponent), im = std::ldexp(value.imag(), -exponent);
        largestSquare = std::max(largestSquare, re * re + im * im);
    }
    return std::ldexp(std::sqrt(largestSquare), exponent);
}

// Balances `matrix` in place by a diagonal similarity of powers of 2 (the
// Parlett-Reinsch scheme), so that each row and its column have about the
// same norm. The eigenvalues stay the same, exactly; their computed values
// no longer suffer from entries that span many orders of magnitude, as the
// companion matrix's do at large alfa.
template <typename Matrix>
void Balance(Matrix& matrix)
{
    constexpr double kRadix = 2;
    const Eigen::Index n = matrix.rows();
    for (bool changed = true; changed;) {
        changed = false;
        for (Eigen::Index i = 0; i < n; ++i) {
            const double column = matrix.col(i).cwiseAbs().sum() - std::abs(matrix(i, i));
            const double row = matrix.row(i).cwiseAbs().sum() - std::abs(matrix(i, i));
            if (column == 0 || row == 0)
                continue;
            double factor = 1, scaledColumn = column;
            while (scaledColumn < row / kRadix) {
                factor *= kRadix;
                scaledColumn *= kRadix * kRadix;
            }
            while (scaledColumn > row * kRadix) {
                factor /= kRadix;
                scaledColumn /= kRadix * kRadix;
            }
            if ((scaledColumn + row) / factor < 0.95 * (column + row)) {
                matrix.row(i) /= factor;
                matrix.col(i) *= factor;
                changed = true;
            }
        }
    }
}

// The eigenvalues of a real matrix; throws when the solver does not converge.
Eigen::VectorXcd Eigenvalues(const Eigen::MatrixXd& matrix)
{
    const Eigen::EigenSolver<Eigen::MatrixXd> solver(matrix, false);
    if (solver.info() != Eigen::Success)
        throw Exception("Полюса не найдены: вычисление собственных значений не сошлось");
    return solver.eigenvalues();
}

// The largest real part of the true poles for alfa; nothing without poles.
std::optional<double> LargestRealPart(const ModelParameters& model, PatternShape shape, double sigma, double alfa)
{
    const std::vector<std::complex<double>> poles = PolynomialRoots(ExactLoopPolynomial(model, shape, sigma, alfa));
    if (poles.empty())
        return std::nullopt;
    double largest = poles.front().real();
    for (const auto& pole : poles)
        largest = std::max(largest, pole.real());
    return largest;
}

}  // namespace

Pole DescribePole(std::complex<double> s)
{
    const double magnitude = portable::Abs(s);
    return {s.real(), s.imag(), magnitude > 0 ? -s.real() / magnitude : 0.0, magnitude};
}

std::vector<std::complex<double>> PolynomialRoots(std::vector<double> coefficients)
{
    while (!coefficients.empty() && coefficients.front() == 0)
        coefficients.erase(coefficients.begin());
    std::vector<std::complex<double>> roots;
    if (coefficients.size() < 2)
        return roots;
    const auto degree = static_cast<Eigen::Index>(coefficients.size() - 1);
    Eigen::MatrixXd companion = Eigen::MatrixXd::Zero(degree, degree);
    for (Eigen::Index j = 0; j < degree; ++j)
        companion(0, j) = -coefficients[static_cast<std::size_t>(j) + 1] / coefficients.front();
    for (Eigen::Index i = 1; i < degree; ++i)
        companion(i, i - 1) = 1;
    if (!companion.allFinite())
        throw Exception("Полюса не найдены: коэффициенты многочлена вне диапазона чисел");
    Balance(companion);
    const Eigen::VectorXcd eigenvalues = Eigenvalues(companion);
    for (Eigen::Index i = 0; i < degree; ++i)
        roots.push_back(eigenvalues(i));
    std::sort(roots.begin(), roots.end(), [](auto a, auto b) {
        return a.real() != b.real() ? a.real() < b.real() : a.imag() < b.imag();
    });
    return roots;
}

std::vector<std::complex<double>> TrueClosedLoopPoles(const ModelParameters& model, const Coefficients& coefficients)
{
    const double part = model.part;
    const double gain = static_cast<double>(model.Ku) * coefficients.Ke;
    std::vector<double> polynomial = Multiply({model.a2, model.a1, 1.0, 0.0}, {part * part, 2 * part, 1.0});
    const double feedback[] = {gain * coefficients.b2, gain * coefficients.b1, gain};
    for (std::size_t i = 0; i < 3; ++i)
        polynomial[polynomial.size() - 3 + i] += feedback[i];
    return PolynomialRoots(polynomial);
}

namespace {

std::optional<double> SearchStabilityBoundary(const ModelParameters& model)
{
    constexpr double kFrom = 1e-3, kTo = 1e6;
    constexpr int kStepsPerDecade = 100;
    const PatternShape shape = DesignShape(model);
    const double sigma = SlowestDecay(shape);
    auto unstable = [&](double alfa) {
        const std::optional<double> largest = LargestRealPart(model, shape, sigma, alfa);
        return largest && *largest >= 0;
    };
    const double ratio = portable::Pow(10.0, 1.0 / kStepsPerDecade);
    double stable = 0;
    for (double alfa = kFrom; alfa <= kTo * (1 + 1e-12); alfa *= ratio) {
        if (!unstable(alfa)) {
            stable = alfa;
            continue;
        }
        if (stable == 0)
            return alfa;  // unstable from the start of the search
        double low = stable, high = alfa;
        while ((high - low) > high * 1e-6) {
            const double middle = (low + high) / 2;
            (unstable(middle) ? high : low) = middle;
        }
        // Four significant digits, as the decimal they form.
        const int exponent = static_cast<int>(std::floor(portable::Log10(high))) - 3;
        return FourDigits{std::lround(high / portable::Pow(10.0, exponent)), exponent}.Value();
    }
    return std::nullopt;
}

// The parameters the boundary depends on, by their bit patterns: the plant's
// a2 and a1, the lags' part and the pattern (c2 and c1 only for the custom one).
using BoundaryKey = std::array<std::uint32_t, 6>;

BoundaryKey BoundaryKeyOf(const ModelParameters& model)
{
    auto bits = [](float value) {
        std::uint32_t pattern;
        std::memcpy(&pattern, &value, sizeof pattern);
        return pattern;
    };
    const bool custom = model.form == PoleForm::Custom;
    return {bits(model.a2), bits(model.a1), bits(model.part), static_cast<std::uint32_t>(model.form),
            custom ? bits(model.c2) : 0, custom ? bits(model.c1) : 0};
}

}  // namespace

// The search takes some thousand eigenvalue problems; a slider moving over
// alfa asks again and again for the same parameters, so the answers are kept
// (a few hundred sets at most, from any thread).
std::optional<double> StabilityBoundary(const ModelParameters& model)
{
    constexpr std::size_t kKept = 256;
    static std::mutex mutex;
    static std::map<BoundaryKey, std::optional<double>> known;
    const BoundaryKey key = BoundaryKeyOf(model);
    {
        std::lock_guard lock(mutex);
        if (const auto found = known.find(key); found != known.end())
            return found->second;
    }
    const std::optional<double> boundary = SearchStabilityBoundary(model);
    std::lock_guard lock(mutex);
    if (known.size() >= kKept)
        known.clear();
    known.emplace(key, boundary);
    return boundary;
}

std::optional<double> EulerSpectralRadius(const ModelParameters& model, const Coefficients& coefficients)
{
    if (model.part == 0 || model.dt == 0 || model.a2 == 0)
        return std::nullopt;
    // The state, then the two difference quotients of the pass and the
    // constant set point.
    enum { y, y1, y2, z1, z1d, z2, z2d, zPrev1, zPrev2, u, dz, ddz, one, kSize };
    const double dt = model.dt, part = model.part;
    using Square = Eigen::Matrix<double, kSize, kSize>;
    Square pass = Square::Identity();
    // Each step replaces one variable by a linear form of the current ones:
    // its row of the pass becomes that form of their rows.
    auto step = [&pass](int target, std::initializer_list<std::pair<int, double>> terms) {
        Eigen::Matrix<double, 1, kSize> row = Eigen::Matrix<double, 1, kSize>::Zero();
        for (const auto& [variable, factor] : terms)
            row += factor * pass.row(variable);
        pass.row(target) = row;
    };
    step(y, {{y1, dt}, {y, 1}});
    step(y1, {{y2, dt}, {y1, 1}});
    step(y2, {{u, model.Ku * dt / model.a2}, {y1, -dt / model.a2}, {y2, 1 - model.a1 * dt / model.a2}});
    step(z1, {{z1d, dt}, {z1, 1}});
    step(z1d, {{y, 1 / part}, {z1, -1 / part}});
    step(z2, {{z2d, dt}, {z2, 1}});
    step(z2d, {{z1, 1 / part}, {z2, -1 / part}});
    step(dz, {{z2, 1 / dt}, {zPrev1, -1 / dt}});
    step(ddz, {{z2, 1 / (dt * dt)}, {zPrev1, -2 / (dt * dt)}, {zPrev2, 1 / (dt * dt)}});
    step(zPrev2, {{zPrev1, 1}});
    step(zPrev1, {{z2, 1}});
    const double Ke = coefficients.Ke;
    step(u, {{one, Ke}, {z2, -Ke}, {dz, -Ke * coefficients.b1}, {ddz, -Ke * coefficients.b2}});
    using State = Eigen::Matrix<double, u + 1, u + 1>;
    State state = pass.topLeftCorner<u + 1, u + 1>();
    if (!state.allFinite())
        return std::nullopt;
    Balance(state);
    const Eigen::EigenSolver<State> solver(state, false);
    if (solver.info() != Eigen::Success)
        return std::nullopt;
    return LargestMagnitude(solver.eigenvalues());
}

}  // namespace modalsynth::analysis
