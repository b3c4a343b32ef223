// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/stored_design_curves.h"

#include "ui/stored_designs_panel.h"

// Converts between plotted curves and stored designs: StoredPoints turns a curve's points into the
// stored form, and OverlaysOf turns the visible stored designs back into chart overlays, one for
// the response and one for the pole map per design.
std::vector<modalsynth::analysis::StoredDesign::Point> StoredPoints(const ThinnedCurve& curve)
{
    std::vector<modalsynth::analysis::StoredDesign::Point> points;
    for (const QPointF& point : curve.Points())
        points.push_back({point.x(), point.y()});
    return points;
}

StoredDesignOverlays OverlaysOf(const std::vector<modalsynth::analysis::StoredDesign>& designs)
{
    StoredDesignOverlays overlays;
    for (std::size_t i = 0; i < designs.size(); ++i) {
        const modalsynth::analysis::StoredDesign& d = designs[i];
        // Skipping leaves i counting through the full list, so hiding a design does not recolour
        // the others: with design 1 of 0, 1, 2 hidden, the overlays still take colours 0 and 2.
        if (!d.visible)
            continue;
        const QString name = QString::fromStdString(d.name);
        const QColor colour = StoredDesignsPanel::Colour(i);
        ResponseChart::Overlay curve{name, colour, {}, {}};
        for (const auto& point : d.y)
            curve.y.append({point.t, point.value});
        for (const auto& point : d.u)
            curve.u.append({point.t, point.value});
        overlays.curves.push_back(std::move(curve));
        PoleMapChart::Overlay map{name, colour, {}, {}};
        for (const std::complex<double>& pole : d.designPoles)
            map.design.append({pole.real(), pole.imag()});
        for (const std::complex<double>& pole : d.truePoles)
            map.truePoles.append({pole.real(), pole.imag()});
        overlays.poles.push_back(std::move(map));
    }
    return overlays;
}
