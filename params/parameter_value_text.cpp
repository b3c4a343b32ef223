// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/parameter_value_text.h"

#include "params/shortest_text.h"

namespace modalsynth {

std::string ParameterValueText(const ParameterSpec& spec, const ModelParameters& model)
{
    if (spec.text != nullptr)
        return std::string();  // not the model's: the report's identity
    if (spec.choice != nullptr)
        return std::string(spec.choices[static_cast<std::size_t>(model.*spec.choice)]);
    if (spec.real != nullptr)
        return ShortestText(model.*spec.real);
    return std::to_string(model.*spec.integer);
}

}  // namespace modalsynth
