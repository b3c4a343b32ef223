// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/parameter_file.h"

namespace modalsynth {
namespace {

// Derives a parameter file's path from an executable's path, and learns the running executable's
// path by reading a symbolic link.
constexpr const char* kRunningExecutableLink = "/proc/self/exe";

}  // namespace

std::filesystem::path ParameterFilePath(const std::filesystem::path& executable)
{
    std::string name = executable.filename().string();
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes: tool.v2.bin gives tool.v2.txt, while a name without a dot is
    // kept whole.
    if (dot != std::string::npos)
        name.resize(dot);
    return executable.parent_path() / (name + ".txt");
}

std::filesystem::path RunningExecutablePath()
{
    return std::filesystem::read_symlink(kRunningExecutableLink);
}

std::filesystem::path RunningExecutablePath(std::error_code& error)
{
    return std::filesystem::read_symlink(kRunningExecutableLink, error);
}

}  // namespace modalsynth
