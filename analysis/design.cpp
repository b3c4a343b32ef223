// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/design.h"

#include "params/parameter_reading.h"

#include <utility>

namespace modalsynth::analysis {

Design MakeDesign(std::shared_ptr<const ParameterSnapshot> snapshot, std::optional<PoleForm> formChoice, float alfa,
                  DesignSettings settings)
{
    Design design{std::move(snapshot), formChoice, {}, alfa, std::move(settings)};
    // The snapshot was moved into design above, so it is read from there; the parameter no longer
    // holds it.
    ReadModelParameters(*design.snapshot, design.model);
    // Applied after the reading, so that the choice has the last word over the file's pattern.
    if (formChoice)
        design.model.form = *formChoice;
    return design;
}

Design WithAlfa(Design design, float alfa)
{
    design.alfa = alfa;
    return design;
}

void UseDesignParameters(SynthesisEngine& engine, const Design& design)
{
    engine.SetParameterFile(design.snapshot->file);
    engine.givenText = design.snapshot;
    // Assigned even when empty, so an override left from an earlier design does not carry over.
    engine.formOverride = design.formChoice;
}

}  // namespace modalsynth::analysis
