// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/coefficients.h"

#include "model/float_ops.h"

namespace modalsynth {

PatternShape DesignShape(const ModelParameters& model)
{
    return ShapeOf(model.form, model.c2, model.c1);
}

void ComputeCoefficientsInto(const ModelParameters& model, float alfa, Coefficients& out)
{
    const PatternShape shape = DesignShape(model);
    // w = alfa / sigma; the binomial pattern's sigma is exactly 1, so there w
    // is alfa itself and the formulas are the triple pole's, bit for bit.
    const Ext w = Ext{alfa} / SlowestDecay(shape);
    // Left operands first, as the formulas read, so the first fault is the one raised.
    const Ext gainRatio = Divide(model.a2, model.Ku);
    out.Ke = Store(w * w * w * gainRatio);

    const Ext b2Head = Divide(shape.c2, w * w);
    out.b2 = Store(b2Head - Divide(model.a1, Ext{model.Ku} * out.Ke));

    const Ext b1Head = Divide(shape.c1, w);
    out.b1 = Store(b1Head - Divide(1, Ext{model.Ku} * out.Ke));
}

std::array<std::complex<double>, 3> DesignPoles(const ModelParameters& model, float alfa)
{
    const PatternShape shape = DesignShape(model);
    const double w = alfa / SlowestDecay(shape);
    std::array<std::complex<double>, 3> poles = ShapeRoots(shape);
    for (std::complex<double>& pole : poles)
        pole = {pole.real() * w, pole.imag() * w + 0.0};  // + 0.0: a real pole keeps Im = +0
    return poles;
}

}  // namespace modalsynth
