#pragma once

#include <optional>
#include <string>
#include <vector>

namespace modalsynth::cli {

enum class Command { Help, Coefficients, Sweep };

struct CliOptions {
    Command command = Command::Help;
    std::string typedAlfa;            // for Coefficients
    std::optional<std::string> params;
    std::optional<std::string> csv;   // for Sweep
    std::optional<std::string> png;   // for Sweep
};

inline constexpr const char* kUsage =
    "Usage: modalsynth-cli [--params FILE] coefficients ALFA\n"
    "       modalsynth-cli [--params FILE] [--csv FILE] [--png FILE] sweep\n"
    "       modalsynth-cli --help\n"
    "\n"
    "Synthesises a controller by the modal method, as the modalsynth window does,\n"
    "and prints the window's log lines on standard output.\n"
    "  coefficients ALFA  controller coefficients Ke, b2, b1 for the degree of stability ALFA\n"
    "                     (written with the decimal separator of the regional settings)\n"
    "  sweep              sweep alfa over alfa1..alfa2 and choose the optimal degree of stability\n"
    "  --params FILE      parameter file (default: modalsynth.txt beside this program, else\n"
    "                     $XDG_CONFIG_HOME/modalsynth/modalsynth.txt, else the shipped example)\n"
    "  --csv FILE         write the sweep's chart points as alfa,e,umax,u0 rows\n"
    "  --png FILE         write the sweep's chart as a 742 x 337 picture\n"
    "Exit status: 0 success, 1 a message to the user, 2 an error, 64 bad usage.\n";

// The options of a command line, or nothing when it is not a valid one; then
// `whyNot`, when given, gets the reason in one line.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string* whyNot = nullptr);

}  // namespace modalsynth::cli
