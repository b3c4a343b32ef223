// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/plant_spread.h"
#include "charts/response_chart.h"
#include "charts/thinned_curve.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QLineSeries>

#include <vector>

// Curves over the response chart: the response with the plant fed u clipped
// to ±u0 (y and the controller's own u, dashed), and the envelope of y and u
// over a spread of the plant (shaded). Each is shown or hidden on its own;
// the chart's axes take them in.
class ResponseOverlays {
public:
    explicit ResponseOverlays(ResponseChart& chart);

    void ShowClipped(const ThinnedCurve& y, const ThinnedCurve& u);
    void HideClipped();
    void ShowEnvelope(const std::vector<modalsynth::analysis::EnvelopeRow>& envelope);
    void HideEnvelope();

    QLineSeries* ClippedY() const { return clippedY_; }
    QLineSeries* ClippedU() const { return clippedU_; }
    QAreaSeries* YEnvelope() const { return yEnvelope_; }
    QAreaSeries* UEnvelope() const { return uEnvelope_; }

private:
    void Widen();

    ResponseChart& chart_;
    QLineSeries* clippedY_;
    QLineSeries* clippedU_;
    QAreaSeries* yEnvelope_;
    QAreaSeries* uEnvelope_;
    std::optional<ResponseChart::Extent> clippedOutput_, clippedControl_, envelopeOutput_, envelopeControl_;
};
