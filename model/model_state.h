// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/pole_pattern.h"

#include <cstdint>

namespace modalsynth {

// The plant, limit, sweep and integration parameters of the parameter file;
// all 0 until the first load.
struct ModelParameters {
    float x1 = 0;        // multiplier of the error criterion e
    float f0 = 0;        // read and echoed only
    float Ku = 0;        // plant gain
    float Kf = 0;        // read and echoed only
    float part = 0;      // time constant of each measurement lag, s
    float u0 = 0;        // limit of the control signal
    float a2 = 0;        // plant coefficient of y'''
    float a1 = 0;        // plant coefficient of y''
    float alfa1 = 0;     // first degree of stability of the sweep
    float alfa2 = 0;     // bound of the sweep
    float alfastep = 0;  // increment of the sweep
    std::int32_t factor = 0;  // integration steps per time constant
    float tfinite = 0;   // simulated time span of one run, s
    float dt = 0;        // integration step, part / factor
    // The design's pole pattern ([Design]); c2 and c1 count for the custom form only.
    PoleForm form = PoleForm::Binomial;
    float c2 = 0;
    float c1 = 0;

    friend bool operator==(const ModelParameters&, const ModelParameters&) = default;
};

// The controller coefficients; all 0 at start.
struct Coefficients {
    float Ke = 0;
    float b2 = 0;
    float b1 = 0;
};

// What a successful simulation run yields.
struct ResponseResult {
    float e;     // error criterion, x1 times the integral of |1 - y|
    float umax;  // largest control value, the starting 0 included
};

}  // namespace modalsynth
