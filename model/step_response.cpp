// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/step_response.h"

#include "model/step_response_passes.h"

namespace modalsynth {
namespace {

// The plain run reports nothing of its passes.
struct NoObserver {
    void Pass(float, float, float, float, float) {}
};

}  // namespace

bool RunStepResponse(const ModelParameters& model, const Coefficients& coefficients,
                     ResponseResult& result, std::stop_token cancel)
{
    NoObserver none;
    return RunStepResponsePasses(model, coefficients, result, cancel, none);
}

}  // namespace modalsynth
