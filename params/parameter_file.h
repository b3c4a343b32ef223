// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <system_error>

namespace modalsynth {

// The parameter file of an executable: its path with the extension (the file
// name from its last "." on) replaced by ".txt", or ".txt" appended when the
// name has no ".". The directory part is unchanged.
std::filesystem::path ParameterFilePath(const std::filesystem::path& executable);

// The full path of the running executable (from /proc). Throws
// std::filesystem::filesystem_error when the system does not tell it.
std::filesystem::path RunningExecutablePath();
// The same; an empty path, and the reason in `error`, when the system does not tell it.
std::filesystem::path RunningExecutablePath(std::error_code& error);

}  // namespace modalsynth
