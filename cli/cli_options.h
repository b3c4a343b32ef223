#pragma once

#include <optional>
#include <string>
#include <vector>

namespace modalsynth::cli {

enum class Command { Help, Coefficients, Sweep, Response };

struct CliOptions {
    Command command = Command::Help;
    std::string typedAlfa;            // for Coefficients and Response
    std::optional<std::string> params;
    std::optional<std::string> csv;   // for Sweep (its points) and Response (the trajectory)
    std::optional<std::string> png;   // for Sweep and Response
    std::optional<std::string> svg;   // for Sweep and Response
    std::optional<std::string> json;  // for Response
};

inline constexpr const char* kUsage =
    "Usage: modalsynth-cli [--params FILE] coefficients ALFA\n"
    "       modalsynth-cli [--params FILE] [--csv FILE] [--png FILE] [--svg FILE] sweep\n"
    "       modalsynth-cli [--params FILE] [--csv FILE] [--json FILE] [--png FILE] [--svg FILE] response ALFA\n"
    "       modalsynth-cli --help\n"
    "\n"
    "Synthesises a controller by the modal method, as the modalsynth window does,\n"
    "and prints the window's log lines on standard output.\n"
    "  coefficients ALFA  controller coefficients Ke, b2, b1 for the degree of stability ALFA\n"
    "                     (written with the decimal separator of the regional settings)\n"
    "  sweep              sweep alfa over alfa1..alfa2 and choose the optimal degree of stability\n"
    "  response ALFA      the step response of the design for ALFA: metrics, true poles,\n"
    "                     stability boundary and a check of the simulation\n"
    "  --params FILE      parameter file (default: modalsynth.txt beside this program, else\n"
    "                     $XDG_CONFIG_HOME/modalsynth/modalsynth.txt, else the shipped example)\n"
    "  --csv FILE         sweep: the chart's points as alfa,e,umax,u0 rows;\n"
    "                     response: the trajectory as t,y,z2,u rows\n"
    "  --json FILE        response: the whole report as one JSON object\n"
    "  --png FILE         the chart as a PNG picture (sweep: 742 x 337)\n"
    "  --svg FILE         the chart as an SVG picture\n"
    "Exit status: 0 success (a response that diverges included), 1 a message to the user,\n"
    "2 an error, 64 bad usage.\n";

// The options of a command line, or nothing when it is not a valid one; then
// `whyNot`, when given, gets the reason in one line.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string* whyNot = nullptr);

}  // namespace modalsynth::cli
