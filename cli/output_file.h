#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace modalsynth::cli {

// Writes `bytes` to the file at `path`, replacing it; a file that cannot be
// written whole (no permission, a full disk) is an Exception naming it.
void WriteOutputFile(const std::string& path, std::string_view bytes);

// Closes an output file written piece by piece, with the same error; the
// reason is errno's, so reset it before the writes it should explain.
void CloseOutputFile(const std::string& path, std::ofstream& out);

}  // namespace modalsynth::cli
