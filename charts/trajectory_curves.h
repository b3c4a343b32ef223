// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/design_analysis.h"
#include "charts/thinned_curve.h"

// A run's trajectory kept for drawing: y, z2 and u against t, each thinned.
class TrajectoryCurves : public modalsynth::analysis::TrajectorySink {
public:
    void Row(const modalsynth::analysis::TrajectoryRow& row) override
    {
        y.Add({row.t, row.y});
        z2.Add({row.t, row.z2});
        u.Add({row.t, row.u});
    }
    ThinnedCurve y, z2, u;
};
