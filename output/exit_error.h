// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace modalsynth {

// The exit statuses of the programs: a message to the user, an error, and a
// command line that cannot be understood (sysexits' EX_USAGE).
inline constexpr int kExitMessage = 1;
inline constexpr int kExitError = 2;
inline constexpr int kExitUsage = 64;

// A failure that ends the program: its one-line message and the exit status
// it ends the program with.
class ExitError : public std::runtime_error {
public:
    ExitError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int Status() const { return status_; }

private:
    int status_;
};

}  // namespace modalsynth
