// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"
#include "params/parameter_snapshot.h"
#include "analysis/plant_spread.h"
#include "engine/synthesis_engine.h"

#include <memory>
#include <optional>

namespace modalsynth::analysis {

// What is analysed beside the nominal response: the loop whose actuator clips
// u at ±u0, and the spread of the plant.
struct DesignSettings {
    bool clipped = true;
    std::optional<SpreadOptions> spread = SpreadOptions{};
};

// One design, built once and handed to every consumer (the response, its
// overlays, the Bode chart, the margins along alfa and their optimum, the
// patterns' comparison, stored designs, the report), so that none of them
// reads the parameter file again or rebuilds the design on its own.
struct Design {
    std::shared_ptr<const ParameterSnapshot> snapshot;  // the parameter file as read, once
    std::optional<PoleForm> formChoice;  // the pattern chosen over the file's; empty: the file's
    ModelParameters model;               // the snapshot's values with the pattern in force
    float alfa = 0;
    DesignSettings settings;
};

// The design of alfa on the snapshot. Throws as reading the parameters does
// (a value beyond the float range, a fault of dt).
Design MakeDesign(std::shared_ptr<const ParameterSnapshot> snapshot, std::optional<PoleForm> formChoice, float alfa,
                  DesignSettings settings = {});

// The same design for another alfa; the snapshot and the model are shared as they are.
Design WithAlfa(Design design, float alfa);

// Sets an engine to compute on the design's snapshot with its pattern.
void UseDesignParameters(SynthesisEngine& engine, const Design& design);

}  // namespace modalsynth::analysis
