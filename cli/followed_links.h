#pragma once

#include <filesystem>

namespace modalsynth::cli {

// The file a path names through its links, also one that does not exist yet
// (a link to a new file), so that an output replaces the file, not the link.
std::filesystem::path FollowedLinks(std::filesystem::path path);

}  // namespace modalsynth::cli
