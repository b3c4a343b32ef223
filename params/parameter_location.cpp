// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/parameter_location.h"

#include "params/parameter_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace modalsynth {
namespace {

// Decides which parameter file is read and where a save goes, by testing a fixed order of places
// for existence; nothing is created here. The running executable's path, when it can be read,
// gives the folder from which the portable and the shipped paths are built, while the per-user
// path comes from the environment. The lookup without arguments hands that path to its overload,
// which ends in LocateParameterFile. The home folder falls back from a non-empty HOME to the
// password database, then to the root.
std::filesystem::path HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
}

// The tool's name, which names the file beside the executable.
constexpr const char* kToolName = "modalsynth";

bool Exists(const std::filesystem::path& path)
{
    // With an error_code a failed check does not throw; it counts as a file that is absent.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

std::filesystem::path UserParameterFile()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // An empty variable is not an absolute path either, so it also leads to the home folder.
    const std::filesystem::path base = configHome != nullptr && std::filesystem::path(configHome).is_absolute()
                                           ? std::filesystem::path(configHome)
                                           : HomeFolder() / ".config";
    return base / "modalsynth" / "modalsynth.txt";
}

std::filesystem::path ShippedParameterFile(const std::filesystem::path& executableDir)
{
    // The parent of the executable's folder is the installation root: /opt/m/bin gives
    // /opt/m/share/modalsynth/modalsynth.txt.
    return executableDir.parent_path() / "share" / "modalsynth" / "modalsynth.txt";
}

ParameterLocation LocateParameterFile(const std::filesystem::path& besideExecutable,
                                      const std::filesystem::path& executableDir)
{
    if (Exists(besideExecutable))
        return {besideExecutable, besideExecutable};
    const std::filesystem::path user = UserParameterFile();
    const std::filesystem::path shipped = ShippedParameterFile(executableDir);
    // An existing per-user file hides the shipped one, so what a first save wrote is what the next
    // lookup finds.
    if (!Exists(user) && Exists(shipped))
        return {shipped, user};
    return {user, user};
}

ParameterLocation DefaultParameterLocation(const std::optional<std::filesystem::path>& executable)
{
    if (!executable)
        return UserParameterFile();
    const std::filesystem::path folder = executable->parent_path();
    return LocateParameterFile(ParameterFilePath(folder / kToolName), folder);
}

ParameterLocation DefaultParameterLocation()
{
    std::error_code error;
    const std::filesystem::path executable = RunningExecutablePath(error);
    return DefaultParameterLocation(error || executable.empty() ? std::nullopt : std::optional(executable));
}

std::vector<std::filesystem::path> LookedUpParameterFiles()
{
    std::vector<std::filesystem::path> files{UserParameterFile()};
    std::error_code error;
    const std::filesystem::path executable = RunningExecutablePath(error);
    // The per-user path needs no executable and is listed even when this fails. The order of the
    // list is not the search order.
    if (!error && !executable.empty()) {
        const std::filesystem::path folder = executable.parent_path();
        files.push_back(ParameterFilePath(folder / kToolName));
        files.push_back(ShippedParameterFile(folder));
    }
    return files;
}

}  // namespace modalsynth
