#include "parameter_file.h"

namespace modalsynth {

std::filesystem::path ParameterFilePath(const std::filesystem::path& executable)
{
    std::string name = executable.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return executable.parent_path() / (name + ".txt");
}

std::filesystem::path RunningExecutablePath()
{
    return std::filesystem::read_symlink("/proc/self/exe");
}

}  // namespace modalsynth
