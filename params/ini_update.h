// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace modalsynth {

struct IniChange {
    std::string_view section;
    std::string_view key;
    std::string value;
};

// The INI text with each change made, and nothing else changed: every other
// byte (comments, blank lines, unknown keys and sections, their order, the
// line endings) stays as it was. The key found is the one the lookup reads
// (the first of a repeated key, in the first section of that name); its value
// is replaced in place on its own line, keeping quotes around it. A missing
// key is added after the last line of its section that holds anything, a
// missing section at the end of the text, with the text's own line break.
std::string UpdateIniText(std::string_view text, std::span<const IniChange> changes);

}  // namespace modalsynth
