// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/parameter_value_text.h"

#include "params/shortest_text.h"

#include <type_traits>

namespace modalsynth {

// Writes the value a key holds in the model as text, with the form picked by the type that
// ValueInModel returns.
std::string ParameterValueText(const ParameterSpec& spec, const ModelParameters& model)
{
    return std::visit(
        [&spec](auto value) -> std::string {
            using Value = decltype(value);
            // The lambda is compiled for each alternative, so the branches need if constexpr.
            // Taking the value by copy makes Value the bare type that is_same_v compares.
            if constexpr (std::is_same_v<Value, std::monostate>)
                return std::string();  // not the model's: the report's identity
            else if constexpr (std::is_same_v<Value, PoleForm>)
                return std::string(spec.choices[static_cast<std::size_t>(value)]);
            else if constexpr (std::is_same_v<Value, float>)
                return ShortestText(value);
            else
                return std::to_string(value);
        },
        ValueInModel(spec, model));
}

}  // namespace modalsynth
