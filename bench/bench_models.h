// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/float_ops.h"
#include "model/model_state.h"

namespace modalsynth::bench {

// The values of the shipped parameter file.
inline ModelParameters ShippedModel()
{
    ModelParameters model;
    model.x1 = 1;
    model.f0 = 0.5f;
    model.Ku = 2;
    model.Kf = 1;
    model.part = 0.01f;
    model.u0 = 10;
    model.a2 = 0.01f;
    model.a1 = 0.2f;
    model.alfa1 = 5;
    model.alfa2 = 15;
    model.alfastep = 0.5f;
    model.factor = 10;
    model.tfinite = 5;
    model.dt = Store(Divide(model.part, model.factor));
    return model;
}

// A long run: a2 = a1 = Ku = 1, part = 0.01, factor = 100, tfinite = 100
// (10^4 points of the response, 10^6 steps).
inline ModelParameters LongRunModel()
{
    ModelParameters model;
    model.x1 = 1;
    model.Ku = 1;
    model.a2 = 1;
    model.a1 = 1;
    model.part = 0.01f;
    model.factor = 100;
    model.dt = Store(Divide(model.part, model.factor));
    model.tfinite = 100;
    return model;
}

}  // namespace modalsynth::bench
