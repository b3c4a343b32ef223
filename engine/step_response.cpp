#include "step_response.h"

#include "exceptions.h"
#include "float_ops.h"

namespace modalsynth {

namespace {

// How many passes run between two looks at the cancel flag.
constexpr unsigned kPassesPerCancelCheck = 1u << 16;

}  // namespace

bool RunStepResponse(const ModelParameters& model, const Coefficients& coefficients,
                     ResponseResult& result, const std::atomic<bool>* cancel)
{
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

    // The reciprocal of a2 is the same extended value in every pass. Steps 1 and
    // 2 of the first pass work on zeros and cannot fault, so forming it here
    // raises a zero a2 at the same point as forming it in step 3 would.
    const Ext reciprocalA2 = t < tfinite ? Divide(1, model.a2) : 0;

    unsigned untilCancelCheck = kPassesPerCancelCheck;
    while (t < tfinite) {
        if (--untilCancelCheck == 0) [[unlikely]] {
            untilCancelCheck = kPassesPerCancelCheck;
            if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
                throw RunCancelled{};
        }
        y = Store(y1 * dt + y);
        y1 = Store(y2 * dt + y1);
        y2 = Store(((Ku * u - y1) - a1 * y2) * reciprocalA2 * dt + y2);
        z1 = Store(z1d * dt + z1);
        z1d = Store(Divide(Ext{y} - z1, part));
        z2 = Store(z2d * dt + z2);
        z2d = Store(Divide(Ext{z1} - z2, part));
        const float dz = Store(Divide(Ext{z2} - zPrev1, dt));
        const float ddz = Store(Divide((Ext{z2} - Ext{2} * zPrev1) + zPrev2, dtSquared));
        zPrev2 = zPrev1;
        zPrev1 = z2;
        u = Store(((Ext{1} - z2 - b1 * dz) - b2 * ddz) * Ke);
        if (u > umax)
            umax = u;
        E = Store(fabsl(Ext{1} - y) * dt + E);
        if (E > kDivergenceBound)
            return false;
        const float next = Store(dt + t);
        if (!(next > t)) [[unlikely]]
            throw Exception(kStalledTimeMessage);
        t = next;
    }

    result.e = Store(Ext{E} * model.x1);
    result.umax = umax;
    return true;
}

}  // namespace modalsynth
