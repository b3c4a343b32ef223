#include "coefficients.h"

#include "float_ops.h"

namespace modalsynth {

void ComputeCoefficientsInto(const ModelParameters& model, float alfa, Coefficients& out)
{
    const Ext a = alfa;
    // Left operands first, as the formulas read, so the first fault is the one raised.
    const Ext gainRatio = Divide(model.a2, model.Ku);
    out.Ke = Store(a * a * a * gainRatio);

    const Ext b2Head = Divide(3, a * a);
    out.b2 = Store(b2Head - Divide(model.a1, Ext{model.Ku} * out.Ke));

    const Ext b1Head = Divide(3, a);
    out.b1 = Store(b1Head - Divide(1, Ext{model.Ku} * out.Ke));
}

}  // namespace modalsynth
