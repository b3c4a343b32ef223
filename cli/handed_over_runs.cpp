// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/handed_over_runs.h"

#include <utility>

namespace modalsynth::cli {
namespace {

// One slot for the process, null at first; a later hand-over replaces an earlier one.
std::shared_ptr<const ProvidedRuns>& Slot()
{
    static std::shared_ptr<const ProvidedRuns> runs;
    return runs;
}

}  // namespace

void HandOverRuns(std::shared_ptr<const ProvidedRuns> runs)
{
    Slot() = std::move(runs);
}

std::shared_ptr<const ProvidedRuns> TakeHandedOverRuns()
{
    // Reading empties the slot, so the next call gets null.
    return std::exchange(Slot(), nullptr);
}

}  // namespace modalsynth::cli
