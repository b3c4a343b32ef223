// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/run_outcome.h"

#include "model/coefficients.h"
#include "model/step_response.h"

namespace modalsynth {

RunOutcome ComputeRunOutcome(const ModelParameters& model, float alfa, std::stop_token stop) noexcept
{
    RunOutcome outcome;
    // Set before the try, so a failed outcome still names its alfa.
    outcome.alfa = alfa;
    try {
        Coefficients coefficients;
        ComputeCoefficientsInto(model, alfa, coefficients);
        const bool finished = RunStepResponse(model, coefficients, outcome.result, stop);
        outcome.kind = finished ? RunOutcome::Kind::Finished : RunOutcome::Kind::Diverged;
    } catch (...) {
        // Nothing may escape a noexcept function, or the process terminates. Stopped is never set
        // here.
        outcome.kind = RunOutcome::Kind::Failed;
        // Keeps the exception alive beyond this handler, so another thread can rethrow it.
        outcome.error = std::current_exception();
    }
    return outcome;
}

}  // namespace modalsynth
