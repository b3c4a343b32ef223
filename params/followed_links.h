// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace modalsynth {

// The file a path names through its links, also one that does not exist yet
// (a link to a new file), so that a save or an output replaces the file, not
// the link.
std::filesystem::path FollowedLinks(std::filesystem::path path);

}  // namespace modalsynth
