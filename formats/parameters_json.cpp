// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/parameters_json.h"

#include "params/parameter_table.h"
#include "params/escaped_text.h"

#include <charconv>
#include <string>
#include <system_error>
#include <type_traits>

namespace modalsynth::formats {
namespace {

// The double of the shortest decimal text of a 32-bit value, read back in
// the C locale's spelling whatever the regional settings (strtod would stop
// at the "." under a decimal comma and give 0).
double ShortestDouble(float value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    double result = 0;
    std::from_chars(buffer, end, result);
    return result;
}

}  // namespace

std::optional<std::filesystem::path> FileRead(const ParameterSnapshot& snapshot)
{
    std::error_code error;
    if (!snapshot.text.empty() || std::filesystem::is_regular_file(snapshot.file, error))
        return snapshot.file;
    return std::nullopt;
}

nlohmann::json ParametersJson(const ModelParameters& model, const std::optional<std::filesystem::path>& file)
{
    // The plant, sweep and model keys under "parameters"; the pole pattern's
    // keys ([Design]) under "design", given when the pattern is not the
    // binomial one (a JSON without it has the triple pole).
    nlohmann::json values = nlohmann::json::object();
    nlohmann::json design = nlohmann::json::object();
    for (const ParameterSpec& spec : kParameterTable) {
        nlohmann::json& into = spec.section == "Design" ? design : values;
        const std::string key(spec.key);
        std::visit(
            [&](auto value) {
                using Value = decltype(value);
                if constexpr (std::is_same_v<Value, PoleForm>)
                    into[key] = spec.choices[static_cast<std::size_t>(value)];
                else if constexpr (std::is_same_v<Value, float>)
                    into[key] = ShortestDouble(value);
                else if constexpr (std::is_same_v<Value, std::int32_t>)
                    into[key] = value;
                // A text is who hands the report in, not the design: left out.
            },
            ValueInModel(spec, model));
    }
    nlohmann::json object = {{"parameters", values},
                              {"parameter_file", file ? nlohmann::json(EscapedText(file->string())) : nlohmann::json(nullptr)}};
    if (model.form != PoleForm::Binomial)
        object["design"] = design;
    return object;
}

}  // namespace modalsynth::formats
