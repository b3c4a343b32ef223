// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/exceptions.h"
#include "model/float_ops.h"
#include "model/model_state.h"
#include "model/step_response.h"
#include "model/run_counter.h"

#include <stop_token>

namespace modalsynth {

// What the plant receives of the controller's u. The linear actuator passes
// u as it is; the clipping one limits it to [-limit, +limit] (limit >= 0; a
// NaN passes). The controller's own u is what the run records either way.
struct LinearActuator {
    float operator()(float u) const { return u; }
};
struct ClippingActuator {
    float limit;
    float operator()(float u) const { return u > limit ? limit : u < -limit ? -limit : u; }
};

// The passes of one step-response run, shared by the plain run and by runs
// that report their trajectory. `observer.Pass(t, y, z2, u, E)` is called
// after each pass that completes, with the t it ends at (step 15 stored); an
// observer with an empty Pass costs nothing. The plant is fed actuator(u).
template <typename Observer, typename Actuator = LinearActuator>
bool RunStepResponsePasses(const ModelParameters& model, const Coefficients& coefficients, ResponseResult& result,
                           std::stop_token cancel, Observer& observer, Actuator actuator = {})
{
    // How many passes run between two looks at the cancel flag.
    // Few enough that a cancel takes effect within milliseconds also when
    // the state has decayed into denormal numbers, whose passes are ~100x slower.
    constexpr unsigned kPassesPerCancelCheck = 1u << 10;
    const EndedRunCount counted;

    // Loop invariants, widened once; widening is exact.
    const Ext dt = model.dt;
    const Ext part = model.part;
    const Ext Ku = model.Ku;
    const Ext a1 = model.a1;
    const Ext Ke = coefficients.Ke;
    const Ext b1 = coefficients.b1;
    const Ext b2 = coefficients.b2;
    const Ext dtSquared = dt * dt;  // formed in extended precision, never stored
    const float tfinite = model.tfinite;

    float y = 0, y1 = 0, y2 = 0;
    float z1 = 0, z1d = 0, z2 = 0, z2d = 0;
    float zPrev1 = 0, zPrev2 = 0;
    float u = 0, umax = 0, E = 0, t = 0;

    // The divisors part, dt and dt*dt and the reciprocal of a2 are the same in
    // every pass, so their faults are decided once, here. In the first pass
    // every state value is 0 up to the first division: a zero a2 divides 1 by 0
    // in step 3, a zero part 0 by 0 in step 5, a zero dt 0 by 0 in step 8, and
    // the loop below divides without looking again.
    Ext reciprocalA2 = 0;
    if (t < tfinite) {
        reciprocalA2 = Divide(1, model.a2);
        Divide(0, part);
        Divide(0, dt);
    }

    unsigned untilCancelCheck = kPassesPerCancelCheck;
    while (t < tfinite) {
        if (--untilCancelCheck == 0) [[unlikely]] {
            untilCancelCheck = kPassesPerCancelCheck;
            if (cancel.stop_requested())
                throw RunCancelled{};
        }
        // One pass, steps 1 to 15, each stored before the next reads it.
        // Steps 1 to 13 only compute and store; an overflow in any of them is
        // raised before step 14 looks at E, the first place where it could
        // change what the pass does.
        DeferredOverflow pass;
        y = pass.Store(y1 * dt + y); // 1
        y1 = pass.Store(y2 * dt + y1); // 2
        y2 = pass.Store(((Ku * actuator(u) - y1) - a1 * y2) * reciprocalA2 * dt + y2); // 3
        z1 = pass.Store(z1d * dt + z1); // 4
        z1d = pass.Store((Ext{y} - z1) / part); // 5
        z2 = pass.Store(z2d * dt + z2); // 6
        z2d = pass.Store((Ext{z1} - z2) / part); // 7
        const float dz = pass.Store((Ext{z2} - zPrev1) / dt); // 8
        const float ddz = pass.Store(((Ext{z2} - Ext{2} * zPrev1) + zPrev2) / dtSquared); // 9
        zPrev2 = zPrev1;
        zPrev1 = z2; // 10
        u = pass.Store(((Ext{1} - z2 - b1 * dz) - b2 * ddz) * Ke); // 11
        umax = u > umax ? u : umax; // 12
        E = pass.Store(Abs(Ext{1} - y) * dt + E); // 13
        pass.Check();
        if (E > kDivergenceBound) // 14
            return false;
        const float next = Store(dt + t); // 15
        if (!(next > t)) [[unlikely]]
            throw Exception(kStalledTimeMessage);
        t = next;
        observer.Pass(t, y, z2, u, E);
    }

    result.e = Store(Ext{E} * model.x1);
    result.umax = umax;
    return true;
}

}  // namespace modalsynth
