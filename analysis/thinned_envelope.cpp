// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/thinned_envelope.h"

#include <algorithm>

namespace modalsynth::analysis {

// Widens this row's y and u ranges to cover the other row's; t stays as it was.
void EnvelopeRow::Absorb(const EnvelopeRow& other)
{
    yMin = std::min(yMin, other.yMin);
    yMax = std::max(yMax, other.yMax);
    uMin = std::min(uMin, other.uMin);
    uMax = std::max(uMax, other.uMax);
}

}  // namespace modalsynth::analysis
