#pragma once

#include <filesystem>

namespace modalsynth {

// The parameter file of an executable: its path with the extension (the file
// name from its last "." on) replaced by ".txt", or ".txt" appended when the
// name has no ".". The directory part is unchanged.
std::filesystem::path ParameterFilePath(const std::filesystem::path& executable);

// The full path of the running executable.
std::filesystem::path RunningExecutablePath();

}  // namespace modalsynth
