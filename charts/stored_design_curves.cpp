// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/stored_design_curves.h"

// Carries designs between the form they are stored in and the form the charts draw. StoredPoints
// takes the already thinned points of a curve, so points dropped by thinning are not stored.
// OverlaysOf goes the other way and makes, for each visible design, one response overlay and one
// pole map overlay with the same name and colour.
std::vector<modalsynth::analysis::StoredDesign::Point> StoredPoints(const ThinnedCurve& curve)
{
    std::vector<modalsynth::analysis::StoredDesign::Point> points;
    for (const QPointF& point : curve.Points())
        points.push_back({point.x(), point.y()});
    return points;
}

QColor StoredDesignColour(std::size_t index)
{
    // The view's own curves are blue, teal, green, red, violet, orange and greys.
    static const QColor colours[modalsynth::analysis::StoredDesigns::kMost] = {
        QColor(214, 0, 120), QColor(140, 80, 20), QColor(85, 107, 47), QColor(0, 0, 0),
        QColor(255, 110, 190), QColor(0, 170, 255), QColor(128, 0, 0), QColor(170, 200, 0)};
    return colours[index % modalsynth::analysis::StoredDesigns::kMost];
}

StoredDesignOverlays OverlaysOf(const std::vector<modalsynth::analysis::StoredDesign>& designs)
{
    StoredDesignOverlays overlays;
    for (std::size_t i = 0; i < designs.size(); ++i) {
        const modalsynth::analysis::StoredDesign& d = designs[i];
        // Hidden designs are skipped but still counted by i, so hiding the first leaves the second
        // its own colour.
        if (!d.visible)
            continue;
        const QString name = QString::fromStdString(d.name);
        const QColor colour = StoredDesignColour(i);
        ResponseChart::Overlay curve{name, colour, {}, {}};
        for (const auto& point : d.y)
            curve.y.append({point.t, point.value});
        for (const auto& point : d.u)
            curve.u.append({point.t, point.value});
        overlays.curves.push_back(std::move(curve));
        PoleMapChart::Overlay map{name, colour, {}, {}};
        // A pole -2+3i becomes the point (-2, 3).
        for (const std::complex<double>& pole : d.designPoles)
            map.design.append({pole.real(), pole.imag()});
        for (const std::complex<double>& pole : d.truePoles)
            map.truePoles.append({pole.real(), pole.imag()});
        overlays.poles.push_back(std::move(map));
    }
    return overlays;
}
