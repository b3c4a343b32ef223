// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/swept_alfas.h"

#include "model/sweep_step.h"

#include <cmath>

namespace modalsynth::analysis {

// Lists the alfa values by stepping from alfa1 while they stay below alfa2; an empty range gives
// an empty list.
std::vector<float> SweptAlfas(const ModelParameters& model, std::size_t limit)
{
    std::vector<float> alfas;
    for (float alfa = model.alfa1; alfa < model.alfa2 && alfas.size() < limit;) {
        alfas.push_back(alfa);
        const float next = NextSweepAlfa(alfa, model.alfastep);
        // Written as a negation so that a NaN step ends the loop too.
        if (!(next > alfa) || std::isinf(next))
            break;
        alfa = next;
    }
    return alfas;
}

}  // namespace modalsynth::analysis
