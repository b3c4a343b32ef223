// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The parameter file given on the window's command line as --params FILE (Qt's
// own options already taken out of argv), its bytes kept as given; nothing
// when none is given. Another command line throws std::invalid_argument with
// the reason, in Russian.
std::optional<std::filesystem::path> GivenParameterFile(int argc, const char* const* argv);

// Why the parameter file given on the window's command line cannot be read,
// as the error box says it; nothing when it can be read, and nothing when it
// does not exist yet (the editor's first save creates it).
std::optional<std::string> GivenParameterFileProblem(const std::filesystem::path& file);
