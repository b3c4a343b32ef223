// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// The text the window's command line asks for instead of a window: its help
// (--help or -h; Russian under a Russian language of messages) or its version
// (--version); nothing for any other command line.
std::optional<std::string> WindowHelpOrVersion(int argc, const char* const* argv);
