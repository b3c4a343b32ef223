// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/pole_pattern.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace modalsynth::cli {

// Verify with a table: the alfa a report's design may have, the table's row it is checked against.
enum class AcceptedAlfa { OptimumOrAdmissible, Optimum, Admissible, AnySwept };

enum class Command { Help, Version, Coefficients, Sweep, Response, Margins, Report, Forms, Answers, Variants, Verify };

struct CliOptions {
    Command command = Command::Help;
    std::string typedAlfa;            // for Coefficients and Response; Report's, when given
    std::optional<std::string> params;
    std::optional<std::string> csv;   // for Sweep (its points) and Response (the trajectory)
    std::optional<std::string> png;   // for Sweep and Response
    std::optional<std::string> svg;   // for Sweep and Response
    std::optional<std::string> json;  // for Sweep and Response
    // Response and report: the clipped loop, and the spread of the plant.
    bool saturate = false;
    std::optional<double> spreadPercent;  // 0 <= p < 100
    std::optional<int> samples;           // with spreadPercent, 0 to 10^6
    std::optional<std::uint64_t> seed;    // with spreadPercent
    std::optional<std::string> envelopeCsv;  // with spreadPercent
    bool reportAlfaGiven = false;     // Report: typedAlfa holds its ALFA
    std::optional<std::string> pdf;   // for Report
    std::optional<std::string> html;  // for Report
    // Report: the title block's fields over the parameter file's [Report] ones.
    std::optional<std::string> student, group, variant;
    std::optional<std::string> designs;  // Report: the stored designs' JSON the window writes
    // Coefficients, sweep, response and report: the pole pattern over the file's.
    std::optional<PoleForm> form;
    // Every command: a value of the parameter file that is not read is an error.
    bool strict = false;
    // Answers: the parameter files and folders (each folder's *.txt files).
    std::vector<std::string> inputs;
    // Variants: the templates in order, how many files from each, the first file's
    // number, the seed (in `seed`) and the folder written.
    std::vector<std::string> templateFiles;
    std::optional<std::string> outDir;
    int count = 0;
    int firstNumber = 1;
    std::vector<std::string> reportFiles;  // Verify: the reports to check
    std::optional<std::string> answersTable;  // Verify: the answer table (answers --csv) to check them against
    AcceptedAlfa accept = AcceptedAlfa::OptimumOrAdmissible;  // Verify with a table: --accept
    // Verify with a table: the class roster, and with it the course file
    // ([Grading]), the grades file and the folder of feedback texts written.
    std::optional<std::string> roster, course, grades, feedbackDir;
};

inline constexpr const char* kUsage =
    "Usage: modalsynth-cli [--params FILE] [--form NAME] coefficients ALFA\n"
    "       modalsynth-cli [--params FILE] [--csv FILE] [--json FILE] [--png FILE] [--svg FILE] sweep\n"
    "       modalsynth-cli [--params FILE] [--csv FILE] [--json FILE] [--png FILE] [--svg FILE] [--saturate]\n"
    "                      [--spread P [--samples N] [--seed S] [--envelope-csv FILE]] response ALFA\n"
    "       modalsynth-cli [--params FILE] [--csv FILE] margins\n"
    "       modalsynth-cli [--params FILE] (--pdf FILE | --html FILE)... [--saturate] [--spread P [--samples N]\n"
    "                      [--seed S]] [--student NAME] [--group G] [--variant V] [--designs FILE] report [ALFA]\n"
    "       modalsynth-cli [--params FILE] [--csv FILE] [--json FILE] forms\n"
    "       modalsynth-cli [--strict] --csv FILE [--json FILE] answers FILE|DIR...\n"
    "       modalsynth-cli (--template FILE)... --count N [--first K] --seed S --out DIR variants\n"
    "       modalsynth-cli verify REPORT...\n"
    "       modalsynth-cli verify --answers TABLE [--accept optimum|admissible|any-swept] REPORT...\n"
    "       modalsynth-cli verify --answers TABLE --roster FILE [--course FILE] [--grades FILE] [--feedback DIR]\n"
    "                      [--accept ...] REPORT...\n"
    "       modalsynth-cli --help\n"
    "       modalsynth-cli --version\n"
    "\n"
    "Synthesises a controller by the modal method, as the modalsynth window does,\n"
    "and prints the window's log lines on standard output.\n"
    "  coefficients ALFA  controller coefficients Ke, b2, b1 for the degree of stability ALFA\n"
    "                     (written with a point or the decimal separator of the regional settings)\n"
    "  sweep              sweep alfa over alfa1..alfa2 and choose the optimal degree of stability\n"
    "  response ALFA      the step response of the design for ALFA: metrics, true poles,\n"
    "                     stability boundary and a check of the simulation\n"
    "  margins            stability margins along the sweep's alfa values, with e of the loop\n"
    "                     whose actuator clips u at +-u0\n"
    "  report [ALFA]      a lab report of the sweep and of the design for ALFA (default: the\n"
    "                     sweep's optimum; without one the report holds the sweep alone)\n"
    "  forms              the pole patterns (binomial, Butterworth, ITAE, Bessel, and the file's\n"
    "                     custom one) side by side: each one's sweep optimum, exact u0 limit,\n"
    "                     and e, umax, overshoot, 5 % settling, true degree of stability there\n"
    "  answers FILE|DIR...  one CSV row (and JSON object) of answers per parameter file (a folder: its *.txt)\n"
    "  variants           N parameter files variant-01.txt... from each template, whose values may be\n"
    "                     ranges; a set whose sweep diverges or is cut short, or never crosses u0, is\n"
    "                     drawn again unless the template's [Variants] allows it, and so is a set\n"
    "                     whose answers print the same as another's\n"
    "  verify REPORT...   check reports (PDF or HTML written by report) against the parameter\n"
    "                     file and design.json they carry: the design and the sweep are computed\n"
    "                     again and every number shown is compared; standard output gets one\n"
    "                     line per report (file;result;numbers;differences;student;group;variant),\n"
    "                     standard error names each difference\n"
    "  --answers TABLE    verify: also check each report against the answer table (answers --csv):\n"
    "                     the variant of its attached parameter file (by the SHA-256 of its values)\n"
    "                     against the title block's, and the table's figures against the report's;\n"
    "                     one line per report (file;result;table variant;title variant;student;group;\n"
    "                     numbers;differences;table differences;reasons;matched as), status 1 when any\n"
    "                     is not its variant's\n"
    "  --accept WHICH     verify --answers: the alfa a report's design may have: optimum (the\n"
    "                     table's), admissible (the admissible alfa) or any-swept (any swept alfa);\n"
    "                     by default the optimum or the admissible one\n"
    "  --roster FILE      verify --answers: the class roster (CSV: student id, name, group, variant;\n"
    "                     UTF-8 or Windows-1251, \",\" or \";\"): flags a name not on it, a variant not\n"
    "                     the student's, two hand-ins of one design under two names, and students\n"
    "                     with no hand-in; two columns (id, roster flags) added to each line\n"
    "  --course FILE      verify --roster: the points of each group of checks ([Grading])\n"
    "  --grades FILE      verify --roster: the grades as Moodle's gradebook import (CSV, UTF-8 with BOM)\n"
    "  --feedback DIR     verify --roster: one text per student (ID.txt) of what matched and what did not\n"
    "  --form NAME        coefficients, sweep, response, report: the pole pattern (binomial,\n"
    "                     butterworth, itae, bessel, custom) over the file's [Design] form\n"
    "  --params FILE      parameter file (default: modalsynth.txt beside this program, else\n"
    "                     $XDG_CONFIG_HOME/modalsynth/modalsynth.txt, else the shipped example)\n"
    "  --csv FILE         sweep: the chart's points as alfa,e,umax,u0 rows;\n"
    "                     response: the trajectory as t,y,z2,u rows; margins, forms: the table\n"
    "  --json FILE        sweep: its points, optimum, u0 limit and Euler check as one JSON object;\n"
    "                     response: the whole report as one JSON object (both with the parameters read);\n"
    "                     forms: one object per pattern\n"
    "  --saturate         response, report: also the loop whose actuator clips u at +-u0 (--csv then\n"
    "                     holds its trajectory, with the controller's own u)\n"
    "  --spread P         response, report: a2, a1, Ku and part varied by +-P % (0 <= P < 100):\n"
    "                     16 corners and N samples (--samples, default 200) from seed S\n"
    "                     (--seed, default 17); --envelope-csv FILE writes t,y_min,y_max,u_min,u_max\n"
    "  --strict           every command: a value not taken from the parameter file (not read, without a\n"
    "                     value, on a line the reader skips) is an error (status 2)\n"
    "  --template FILE, --count N, --seed S, --out DIR  variants: the template (several: one set\n"
    "                     numbered on, in the order given), N files from each, the seed, the folder\n"
    "  --first K          variants: the first file's number (default 1; the last one at most 999),\n"
    "                     every number zero-padded to the largest one's digits, at least two\n"
    "  --png FILE         the chart as a PNG picture (sweep: 742 x 337)\n"
    "  --svg FILE         the chart as an SVG picture\n"
    "  --pdf FILE         report: the report as PDF (A4, the parameter file and the JSON attached)\n"
    "  --html FILE        report: the report as one HTML file\n"
    "                     (report without --saturate and --spread has both, the spread at 10 %)\n"
    "  --student NAME, --group G, --variant V\n"
    "                     report: the title block's fields over those of the file's [Report]\n"
    "  --designs FILE     report: the stored designs (the JSON the window saves) side by side\n"
    "  --help             this help (in Russian when the language of messages is Russian)\n"
    "  --version          the program's version\n"
    "Exit status: 0 success (a response that diverges included), 1 a message to the user,\n"
    "2 an error, 64 bad usage; verify: 0 every number matches, 1 some differ, 2 a report\n"
    "without attachments or not readable.\n";

// The options of a command line, or nothing when it is not a valid one; then
// `whyNot`, when given, gets the reason in one line.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string* whyNot = nullptr);

}  // namespace modalsynth::cli
