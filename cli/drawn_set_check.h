// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "params/parameter_snapshot.h"
#include "params/variant_template.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modalsynth::cli {

// Why a drawn set of a template is refused, with the [Variants] key that
// would allow it (empty: none does).
struct Refusal {
    std::string reason;
    std::string_view allowingKey;
};

// A drawn set swept as `sweep` sweeps it: why the template refuses it, or the
// figures a student reports from it (optimum alfa, Ke, b2, b1, e, umax,
// admissible alfa) as the answer table prints them. A sweep that faults is
// refused whatever the template allows; values the set does not read are the
// template's own fault: an ExitError.
struct DrawnSetCheck {
    std::optional<Refusal> refusal;
    std::vector<std::string> reportedFigures;
};
DrawnSetCheck CheckDrawnSet(const VariantTemplate& from, const std::shared_ptr<const ParameterSnapshot>& drawn);

}  // namespace modalsynth::cli
