#pragma once

#include <string>
#include <string_view>

namespace modalsynth::cli {

// Writes `bytes` to the file at `path`, replacing it; a file that cannot be
// written whole (no permission, a full disk) is an Exception naming it.
void WriteOutputFile(const std::string& path, std::string_view bytes);

}  // namespace modalsynth::cli
