// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/stored_designs.h"

#include "analysis/design_analysis.h"
#include "params/shortest_text.h"
#include "params/escaped_text.h"
#include "params/file_store.h"
#include <nlohmann/json.hpp>

#include <algorithm>

namespace modalsynth::analysis {

// Builds a comparison entry from a design report and keeps a capped list of such entries.
// StoreDesign copies the figures and poles and takes over the curves; StoredDesigns::Add then
// accepts the result only while there is room. Later edits address an entry by its position in the
// list, so a position held across a removal may no longer name the same design.
std::string DefaultDesignName(PoleForm form, float alfa)
{
    return std::string(kPoleFormNames[static_cast<std::size_t>(form)]) + ", alfa = " + ShortestText(alfa);
}

StoredDesign StoreDesign(const DesignReport& report, PoleForm form, PatternShape shape,
                         std::vector<StoredDesign::Point> y, std::vector<StoredDesign::Point> u)
{
    StoredDesign design;
    design.name = DefaultDesignName(form, report.alfa);
    design.form = form;
    design.c2 = shape.c2;
    design.c1 = shape.c1;
    design.alfa = report.alfa;
    design.e = report.metrics.e;
    design.umax = report.metrics.umax;
    design.overshootPercent = report.metrics.overshootPercent;
    design.settlingTime5 = report.metrics.settlingTime5;
    design.trueDegreeOfStability = report.trueDegreeOfStability;
    for (const Pole& pole : report.designPoles)
        design.designPoles.emplace_back(pole.re, pole.im);
    for (const Pole& pole : report.closedLoopPoles)
        design.truePoles.emplace_back(pole.re, pole.im);
    design.y = std::move(y);
    design.u = std::move(u);
    return design;
}

bool StoredDesigns::Add(StoredDesign design)
{
    if (designs_.size() >= kMost)
        return false;
    designs_.push_back(std::move(design));
    return true;
}

void StoredDesigns::Remove(std::size_t index)
{
    // The index must be below the size, as erase does not check it. Later designs move down by
    // one: after removing 1, the former 3 is 2.
    designs_.erase(designs_.begin() + static_cast<std::ptrdiff_t>(index));
}

void StoredDesigns::Rename(std::size_t index, std::string name)
{
    designs_.at(index).name = std::move(name);
}

void StoredDesigns::SetVisible(std::size_t index, bool visible)
{
    designs_.at(index).visible = visible;
}

void StoredDesigns::Replace(std::vector<StoredDesign> designs)
{
    // Cutting the list first keeps the limit that Add enforces: of ten designs the first eight
    // stay.
    designs.resize(std::min(designs.size(), kMost));
    designs_ = std::move(designs);
}

}  // namespace modalsynth::analysis
