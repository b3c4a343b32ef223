// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/pole_map_chart.h"
#include "charts/response_chart.h"
#include "analysis/stored_designs.h"
#include "charts/thinned_curve.h"

#include <QColor>

#include <cstddef>
#include <vector>

// A drawn curve as a stored design keeps it.
std::vector<modalsynth::analysis::StoredDesign::Point> StoredPoints(const ThinnedCurve& curve);

// What the stored designs draw over the response chart (y and u) and the pole map.
struct StoredDesignOverlays {
    std::vector<ResponseChart::Overlay> curves;
    std::vector<PoleMapChart::Overlay> poles;
};

// The colour of the stored design at `index` of the list (wrapping after
// StoredDesigns::kMost): none is a colour of the view's own curves, and each
// is far from the others.
QColor StoredDesignColour(std::size_t index);

// The visible ones of `designs`, each named as stored and in the colour of its
// place in the list.
StoredDesignOverlays OverlaysOf(const std::vector<modalsynth::analysis::StoredDesign>& designs);
