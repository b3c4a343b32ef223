// SPDX-License-Identifier: GPL-3.0-or-later
#include "parameter_value_text.h"

#include "shortest_text.h"

namespace modalsynth::analysis {

// Turns one model parameter into text through whichever member pointer the spec has set, so
// integer must be set when choice and real are null.
std::string ParameterValueText(const ParameterSpec& spec, const ModelParameters& model)
{
    if (spec.choice != nullptr)
        return std::string(spec.choices[static_cast<std::size_t>(model.*spec.choice)]);
    if (spec.real != nullptr)
        return ShortestText(model.*spec.real);
    return std::to_string(model.*spec.integer);
}

}  // namespace modalsynth::analysis
