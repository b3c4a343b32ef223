// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/margins_along_alfa.h"

#include "model/coefficients.h"
#include "model/exceptions.h"
#include "analysis/plant_input_loop.h"
#include "model/step_response.h"

namespace modalsynth::analysis {

// Builds an evenly spaced list of alfa values and computes the loop margins at each value in
// parallel. The output of AlfaGrid can be passed straight to MarginsAlongAlfa, whose result keeps
// the index of each input.
std::vector<float> AlfaGrid(const ModelParameters& model, int count)
{
    std::vector<float> alfas;
    // The negated comparison also turns away a NaN bound, which a plain alfa2 <= alfa1 would let
    // through.
    if (!(model.alfa2 > model.alfa1))
        return alfas;
    const double span = static_cast<double>(model.alfa2) - model.alfa1;
    for (int i = 0; i < count; ++i)
        alfas.push_back(static_cast<float>(model.alfa1 + span * i / count));
    return alfas;
}

std::vector<AlfaMargins> MarginsAlongAlfa(const ModelParameters& model, const std::vector<float>& alfas,
                                          unsigned workers, std::stop_token cancel)
{
    // Sized before the threads start, so each call writes its own element without a lock.
    std::vector<AlfaMargins> result(alfas.size());
    ParallelFor(alfas.size(), workers, [&](std::size_t i, unsigned) {
        // Tested outside the try block, so RunCancelled always reaches ParallelFor and is never
        // taken for an alfa without a design.
        if (cancel.stop_requested())
            throw RunCancelled{};
        result[i].alfa = alfas[i];
        try {
            Coefficients coefficients;
            ComputeCoefficientsInto(model, alfas[i], coefficients);
            result[i].margins = DesignMargins(model, coefficients);
        } catch (const Exception&) {
            // No design for this alfa: its margins stay empty.
        }
    });
    return result;
}

}  // namespace modalsynth::analysis
