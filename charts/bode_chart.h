// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/frequency_response.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>

#include <vector>

// The Bode chart of the loop broken at the plant input: |L(jw)| in dB on the
// left axis and its phase in degrees on the right, against w on a log axis.
// The gain crossovers are marked on the magnitude curve, the phase crossovers
// on the phase curve; the legend names the selected phase and gain margins,
// the title the delay margin and Ms.
class BodeChart {
public:
    explicit BodeChart(QChart* chart);

    // Shows the points and margins of the design for the alfa written `alfaText`.
    void Show(const std::vector<modalsynth::analysis::FrequencyPoint>& points,
              const modalsynth::analysis::LoopMargins& margins, const QString& alfaText);
    // Greys the chart and says in its title that it is not the design asked for.
    void MarkNotCurrent(bool notCurrent);

    QLineSeries* Magnitude() const { return magnitude_; }
    QLineSeries* Phase() const { return phase_; }
    QScatterSeries* GainCrossovers() const { return gainCrossovers_; }    // (w, dB) at |L| = 1
    QScatterSeries* PhaseCrossovers() const { return phaseCrossovers_; }  // (w, degrees) at -180 (mod 360)
    QLogValueAxis* FrequencyAxis() const { return frequency_; }

private:
    QChart* chart_;
    QLogValueAxis* frequency_;
    QCategoryAxis* magnitudeAxis_;
    QCategoryAxis* phaseAxis_;
    QLineSeries* magnitude_;
    QLineSeries* phase_;
    QLineSeries* unitGain_;      // 0 dB
    QLineSeries* halfTurn_;      // -180 degrees
    QScatterSeries* gainCrossovers_;
    QScatterSeries* phaseCrossovers_;
    QString figures_;  // the delay margin and Ms
    QString alfaText_;
};
