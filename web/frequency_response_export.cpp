// SPDX-License-Identifier: GPL-3.0-or-later
// The Bode chart's points for the page's design view: the loop broken at the
// plant input for the design of one alfa, from the analysis code the window's
// frequency panel and the report use.
#include "analysis/frequency_response.h"
#include "analysis/plant_input_loop.h"
#include "model/coefficients.h"
#include "params/parameter_reading.h"

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include <exception>
#include <filesystem>
#include <string>

namespace {

std::string returned;

}  // namespace

// {alfa, points: [[frequency, magnitude_db, phase_deg]...]} for the parameter
// file at `path` (read under the host's decimal separator) and `alfa` (a
// float's value); {alfa, error} when the coefficients cannot be computed.
extern "C" EMSCRIPTEN_KEEPALIVE const char* modalsynth_frequency_response(const char* path, double alfa)
{
    using namespace modalsynth;
    nlohmann::json result = {{"alfa", alfa}};
    try {
        ModelParameters model;
        ReadModelParameters(std::filesystem::path(path), model);
        Coefficients coefficients;
        ComputeCoefficientsInto(model, static_cast<float>(alfa), coefficients);
        const analysis::LoopTransfer loop = analysis::PlantInputLoop(model, coefficients);
        const analysis::LoopMargins margins = analysis::ComputeLoopMargins(loop.numerator, loop.denominator);
        nlohmann::json points = nlohmann::json::array();
        for (const analysis::FrequencyPoint& point : analysis::FrequencyResponse(loop, margins))
            points.push_back({point.frequency, point.magnitudeDb, point.phaseDeg});
        result["points"] = std::move(points);
    } catch (const std::exception& error) {
        result["error"] = error.what();
    }
    returned = result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return returned.c_str();
}
