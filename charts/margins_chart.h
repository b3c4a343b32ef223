// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/margins_along_alfa.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>

#include <optional>
#include <vector>

// Gain margin (dB), phase margin (degrees) and Ms against alfa, with the
// current alfa and the optimum of the sweep as vertical lines and the usual
// guides as dashed lines, each named in the legend as a guide: Ms = 2,
// phase margin 30 degrees, gain margin 6 dB. An alfa without a figure (no
// phase crossover, no coefficients) has no point on that curve.
class MarginsChart {
public:
    static constexpr double kGuideMs = 2;
    static constexpr double kGuidePhaseMarginDeg = 30;
    static constexpr double kGuideGainMarginDb = 6;

    explicit MarginsChart(QChart* chart);

    void Show(const std::vector<modalsynth::analysis::AlfaMargins>& margins);
    // The alfa of the design shown; `current` false: not the one asked for.
    void SetCurrentAlfa(std::optional<double> alfa, bool current = true);
    void SetOptimum(std::optional<double> alfa);
    // Greys the chart and adds `why` to its title; an empty `why` makes it current.
    void MarkNotCurrent(const QString& why);

    QLineSeries* GainMarginDb() const { return gainMargin_; }
    QLineSeries* PhaseMarginDeg() const { return phaseMargin_; }
    QLineSeries* SensitivityPeak() const { return sensitivityPeak_; }
    QLineSeries* CurrentAlfa() const { return current_; }
    QLineSeries* Optimum() const { return optimum_; }
    // The guides Ms = 2, phase margin 30 degrees and gain margin 6 dB.
    QList<QLineSeries*> Guides() const { return {msGuide_, phaseGuide_, gainGuide_}; }

private:
    void DrawMarks();

    QChart* chart_;
    QCategoryAxis* alfaAxis_;
    QCategoryAxis* marginAxis_;
    QCategoryAxis* msAxis_;
    QLineSeries* gainMargin_;
    QLineSeries* phaseMargin_;
    QLineSeries* sensitivityPeak_;
    QLineSeries* msGuide_;
    QLineSeries* phaseGuide_;
    QLineSeries* gainGuide_;
    QLineSeries* current_;
    QLineSeries* optimum_;
    std::optional<double> currentAlfa_, optimumAlfa_;
    bool alfaCurrent_ = true;
};
