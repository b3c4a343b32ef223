// SPDX-License-Identifier: GPL-3.0-or-later
// With the measurement lags nearly gone (part = 1e-4) and a fine simulation,
// each pole pattern's step response has its textbook shape. The reference is
// the ideal loop y''' + c2 w y'' + c1 w^2 y' + w^3 y = w^3, integrated here
// by the classical Runge-Kutta method with a small step: it shares no code
// with the tool.
#include "model/coefficients.h"
#include "analysis/design_analysis.h"
#include "model/pole_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace modalsynth {
namespace {

struct Shape {
    double overshootPercent;
    double settling2;  // last time |1 - y| > 0.02
};

// The ideal loop's step response for s^3 + c2 w s^2 + c1 w^2 s + w^3, in units of 1/w.
Shape IdealStepResponse(double c2, double c1, double w)
{
    using State = std::array<double, 3>;  // y, y', y'' in normalised time
    const auto derivative = [&](const State& x) { return State{x[1], x[2], 1 - x[0] - c2 * x[2] - c1 * x[1]}; };
    const auto plus = [](const State& x, const State& k, double h) {
        return State{x[0] + h * k[0], x[1] + h * k[1], x[2] + h * k[2]};
    };
    const double h = 1e-4;
    State x{0, 0, 0};
    double peak = 0, lastOutside = 0;
    for (int i = 1; i <= 400000; ++i) {  // 40 normalised time units
        const State k1 = derivative(x), k2 = derivative(plus(x, k1, h / 2)), k3 = derivative(plus(x, k2, h / 2)),
                    k4 = derivative(plus(x, k3, h));
        for (int j = 0; j < 3; ++j)
            x[j] += h / 6 * (k1[j] + 2 * k2[j] + 2 * k3[j] + k4[j]);
        peak = std::max(peak, x[0]);
        if (std::fabs(1 - x[0]) > 0.02)
            lastOutside = i * h;
    }
    return {std::max(0.0, peak - 1) * 100, lastOutside / w};
}

ModelParameters FineModel(PoleForm form)
{
    ModelParameters model;
    model.x1 = 1;
    model.Ku = 2;
    model.part = 1e-4f;
    model.u0 = 1e6f;
    model.a2 = 0.01f;
    model.a1 = 0.2f;
    model.factor = 20;
    model.tfinite = 2;
    model.dt = model.part / static_cast<float>(model.factor);
    model.form = form;
    return model;
}

struct TextbookCase {
    const char* name;
    PoleForm form;
    double overshootPercent;            // the textbook figure
    std::optional<double> settling2AlfaTimes;  // settling time to 2 % times alfa, where the textbook gives one
};

constexpr float kAlfa = 10;

const TextbookCase kCases[] = {
    {"binomial", PoleForm::Binomial, 0, 7.52},
    {"butterworth", PoleForm::Butterworth, 8.15, 3.32},
    {"itae", PoleForm::Itae, 1.98, std::nullopt},
    {"bessel", PoleForm::Bessel, 0.75, std::nullopt},
};

TEST(TextbookShapes, OvershootAndSettlingMatchTheIdealLoopAndTheTextbook)
{
    for (const TextbookCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const ModelParameters model = FineModel(c.form);
        const analysis::DesignReport report = analysis::AnalyseDesign(model, kAlfa);
        ASSERT_TRUE(report.completed) << report.end;
        const PatternShape shape = ShapeOf(c.form, 0, 0);
        const Shape ideal = IdealStepResponse(shape.c2, shape.c1, kAlfa / SlowestDecay(shape));
        // The ideal loop has the textbook figures ...
        EXPECT_NEAR(ideal.overshootPercent, c.overshootPercent, 0.01);
        // ... and the tool's simulation the ideal loop's.
        EXPECT_NEAR(report.metrics.overshootPercent, ideal.overshootPercent, 0.05);
        ASSERT_TRUE(report.metrics.settlingTime2);
        EXPECT_NEAR(*report.metrics.settlingTime2, ideal.settling2, 0.01 * ideal.settling2);
        if (c.settling2AlfaTimes) {
            EXPECT_NEAR(ideal.settling2 * kAlfa, *c.settling2AlfaTimes, 0.01);
            EXPECT_NEAR(*report.metrics.settlingTime2 * kAlfa, *c.settling2AlfaTimes, 0.01 * *c.settling2AlfaTimes);
        }
    }
}

// With the lags nearly gone, the true closed loop keeps the pattern's three
// poles: the three slowest true poles lie within 1 % of the design poles.
TEST(TextbookShapes, TheSlowTruePolesAreTheDesignPoles)
{
    for (const TextbookCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const ModelParameters model = FineModel(c.form);
        const analysis::DesignReport report = analysis::AnalyseDesign(model, kAlfa);
        std::vector<std::complex<double>> truePoles;
        for (const analysis::Pole& pole : report.closedLoopPoles)
            truePoles.emplace_back(pole.re, pole.im);
        ASSERT_EQ(truePoles.size(), 5u);
        std::sort(truePoles.begin(), truePoles.end(),
                  [](auto a, auto b) { return std::fabs(a.real()) < std::fabs(b.real()); });
        // The design poles are w times roots of s^3 + c2 s^2 + c1 s + 1.
        const PatternShape shape = ShapeOf(c.form, 0, 0);
        const double w = kAlfa / SlowestDecay(shape);
        ASSERT_EQ(report.designPoles.size(), 3u);
        for (const analysis::Pole& design : report.designPoles) {
            const std::complex<double> s(design.re / w, design.im / w);
            EXPECT_LT(std::abs(s * s * s + shape.c2 * s * s + shape.c1 * s + 1.0), 1e-6);
            const double tolerance = 0.01 * std::abs(std::complex(design.re, design.im));
            const auto nearest = std::min_element(truePoles.begin(), truePoles.begin() + 3, [&](auto a, auto b) {
                return std::abs(a - std::complex(design.re, design.im)) < std::abs(b - std::complex(design.re, design.im));
            });
            EXPECT_LT(std::abs(*nearest - std::complex(design.re, design.im)), tolerance)
                << design.re << " " << design.im << " nearest " << *nearest;
        }
        // The slowest design pole is -alfa.
        double slowest = -1e300;
        for (const analysis::Pole& design : report.designPoles)
            slowest = std::max(slowest, design.re);
        EXPECT_NEAR(slowest, -kAlfa, 1e-9);
    }
}

}  // namespace
}  // namespace modalsynth
