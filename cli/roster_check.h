// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/hand_in.h"
#include "cli/roster.h"

#include <optional>
#include <string>
#include <vector>

namespace modalsynth::cli {

// The hand-ins against the roster: whose each one is (by the title block's
// name, MatchedName), and what is wrong with it as a hand-in of that student.
struct RosterVerdict {
    std::vector<std::optional<std::size_t>> studentOf;  // per hand-in, the roster's line (0-based)
    std::vector<std::vector<std::string>> flags;        // per hand-in, Russian
    std::vector<std::size_t> missing;                   // the roster's students with no hand-in
};

// Flags a hand-in whose name is not on the roster; whose variant (the
// attached file's by the table, else the title block's) is not the roster's
// for that student; one of several hand-ins of one student; and each of two
// hand-ins under different names with the same attachments and design
// alfa, or the same variant values and design alfa, unless the roster gives
// both students that same variant (then both are honest answers of it).
RosterVerdict CheckRoster(const Roster& roster, const std::vector<HandIn>& handIns,
                          const std::vector<std::string>& files);

}  // namespace modalsynth::cli
