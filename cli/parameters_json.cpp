/*
 * Builds a JSON object from the model's parameters, keyed by the parameter table, and adds the
 * parameter file's path, or null without one.
 */
#include "parameters_json.h"

#include "parameter_table.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace modalsynth::cli {
namespace {

// The double of the shortest decimal text of a 32-bit value.
double ShortestDouble(float value)
{
    // `to_chars` writes no terminator, so one byte is kept back for it.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer - 1, value).ptr;
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

}  // namespace

std::optional<std::filesystem::path> FileRead(const ParameterSnapshot& snapshot)
{
    std::error_code error;
    // Text already read counts even if the file has since gone; the error code keeps a failed
    // lookup from throwing.
    if (!snapshot.text.empty() || std::filesystem::is_regular_file(snapshot.file, error))
        return snapshot.file;
    return std::nullopt;
}

nlohmann::json ParametersJson(const ModelParameters& model, const std::optional<std::filesystem::path>& file)
{
    nlohmann::json values = nlohmann::json::object();
    for (const ParameterSpec& spec : kParameterTable) {
        const std::string key(spec.key);
        // A null `real` marks a row whose value is an integer member.
        if (spec.real != nullptr)
            values[key] = ShortestDouble(model.*spec.real);
        else
            values[key] = model.*spec.integer;
    }
    return {{"parameters", values},
            {"parameter_file", file ? nlohmann::json(file->string()) : nlohmann::json(nullptr)}};
}

}  // namespace modalsynth::cli
