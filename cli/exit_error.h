// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace modalsynth::cli {

inline constexpr int kExitMessage = 1;
inline constexpr int kExitError = 2;
inline constexpr int kExitUsage = 64;

// A failure of the command line itself (not of a command): its one-line
// message and the exit status it ends the program with.
class ExitError : public std::runtime_error {
public:
    ExitError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int Status() const { return status_; }

private:
    int status_;
};

}  // namespace modalsynth::cli
