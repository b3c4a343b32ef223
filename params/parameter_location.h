// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace modalsynth {

// The parameter file in use and where saving it writes.
struct ParameterLocation {
    ParameterLocation(std::filesystem::path file, std::filesystem::path saveTo)
        : file(std::move(file)), saveTo(std::move(saveTo)) {}
    // A file given by name, read and saved alike.
    ParameterLocation(const std::filesystem::path& given) : ParameterLocation(given, given) {}

    std::filesystem::path file;    // the file the commands read
    std::filesystem::path saveTo;  // the same file, or the per-user file when `file` is the shipped example
};

// The per-user parameter file: $XDG_CONFIG_HOME/modalsynth/modalsynth.txt,
// with ~/.config where XDG_CONFIG_HOME is unset or not an absolute path.
std::filesystem::path UserParameterFile();

// The shipped example as installed: share/modalsynth/modalsynth.txt beside
// the installation's bin/ folder that holds the executable.
std::filesystem::path ShippedParameterFile(const std::filesystem::path& executableDir);

// Where the parameter file is when none is given: `besideExecutable` (a build
// tree or a portable copy), else the per-user file, else the shipped example,
// read-only (saving it writes the per-user file). When none exists, the
// per-user file, which the first save creates.
ParameterLocation LocateParameterFile(const std::filesystem::path& besideExecutable,
                                      const std::filesystem::path& executableDir);

// Where the parameter file is when none is given, for the window and the
// command line alike: LocateParameterFile with the file named after the tool,
// modalsynth.txt (whatever the running copy is called), beside `executable`.
// Without the executable's path (no /proc) the places beside it and the
// shipped example drop out of the search, and the per-user file remains.
ParameterLocation DefaultParameterLocation(const std::optional<std::filesystem::path>& executable);
// The same for the running executable, looked up here (call it only when no
// file is given).
ParameterLocation DefaultParameterLocation();

// Every file the lookup could pick for the running executable (beside it, the
// per-user file, the shipped example), whether it exists or not: files no
// output of the window may replace.
std::vector<std::filesystem::path> LookedUpParameterFiles();

}  // namespace modalsynth
