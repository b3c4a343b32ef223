// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/cli_options.h"

#include <filesystem>
#include <vector>

namespace modalsynth::cli {

// A parameter file given with --params must be a regular file that can be
// read; else an ExitError with status 2 naming the path and the reason.
void CheckGivenParameterFile(const std::string& path);
// The same of any input file, named in the message as `what` ("список группы").
void CheckReadableFile(const std::string& path, const std::string& what);

// No output may name the parameter file or the file of another output: the
// same file after following links and "..", or the same inode (a hard
// link). Devices (/dev/null) are exempt, since writing them replaces
// nothing. Else an ExitError with status 64 naming the options and the path.
void CheckOutputsApart(const CliOptions& options, const std::filesystem::path& parameterFile);
// The same with several parameter files read.
void CheckOutputsApart(const CliOptions& options, const std::vector<std::filesystem::path>& parameterFiles);

}  // namespace modalsynth::cli
