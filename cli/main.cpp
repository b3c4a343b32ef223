// SPDX-License-Identifier: GPL-3.0-or-later
// modalsynth-cli: the synthesis engine's commands without a window. Standard
// output gets exactly the log lines the window would show. Every path is
// checked before a command starts; every output file is written whole or not
// at all. Text output loads no Qt: pictures and reports come from a module
// loaded only when --png, --svg, --pdf or --html is given.
#include "cli/cli_options.h"
#include "cli/command.h"
#include "cli/command_checks.h"
#include "cli/handed_over_runs.h"
#include "engine/error_text.h"
#include "output/exit_error.h"
#include "params/number_text.h"
#include "params/parameter_location.h"
#include "formats/parameters_json.h"
#include "params/parameter_warnings.h"
#include "cli/path_checks.h"
#include "cli/picture_module_loader.h"
#include "cli/usage_text.h"
#include "output/program_version.h"
#include "output/standard_streams.h"
#include "output/system_text.h"

#include <clocale>
#include <exception>
#include <iostream>

namespace {

using namespace modalsynth;

int Run(const cli::CliOptions& options)
{
    if (options.command == cli::Command::Answers)
        return cli::RunAnswers(options);
    if (options.command == cli::Command::Variants)
        return cli::RunVariants(options);
    if (options.command == cli::Command::Verify)
        return cli::RunVerify(options);
    std::filesystem::path paramFile;
    if (options.params) {
        cli::CheckGivenParameterFile(*options.params);
        paramFile = *options.params;
    } else {
        paramFile = DefaultParameterLocation().file;
    }
    cli::CheckOutputsApart(options, paramFile);

    StdoutLog log;
    SynthesisEngine engine(paramFile, log);
    engine.formOverride = options.form;
    engine.providedRuns = cli::TakeHandedOverRuns();
    cli::CommandContext context{options, engine};
    for (const auto& [given, opened] : {std::pair(&options.csv, &context.csv), std::pair(&options.json, &context.json),
                                        std::pair(&options.png, &context.png), std::pair(&options.svg, &context.svg),
                                        std::pair(&options.envelopeCsv, &context.envelopeCsv),
                                        std::pair(&options.pdf, &context.pdf), std::pair(&options.html, &context.html)})
        if (*given)
            opened->emplace(**given);
    context.parameterFile = paramFile;
    if (options.png || options.svg || options.pdf || options.html)
        context.pictures = &cli::LoadPictureModule();

    // Values present but not read take their defaults silently in the log;
    // standard error says which and why, from the text the command reads.
    engine.onParameterText = [&context](const ParameterSnapshot& snapshot) {
        context.parameterFileRead = formats::FileRead(snapshot);
        for (const std::string& warning : ParameterWarnings(snapshot, DecimalSeparator()))
            std::cerr << warning << '\n';
        if (context.options.strict)
            cli::RefuseValuesNotFromFile(snapshot);
    };

    switch (options.command) {
    case cli::Command::Coefficients: return cli::RunCoefficients(context);
    case cli::Command::Sweep: return cli::RunSweep(context);
    case cli::Command::Response: return cli::RunResponse(context);
    case cli::Command::Margins: return cli::RunMargins(context);
    case cli::Command::Report: return cli::RunReport(context);
    case cli::Command::Forms: return cli::RunForms(context);
    case cli::Command::Answers:
    case cli::Command::Variants:
    case cli::Command::Verify:
    case cli::Command::Help:
    case cli::Command::Version: break;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string whyNot;
    const std::optional<cli::CliOptions> options = cli::ParseCliOptions(args, &whyNot);
    if (!options) {
        std::cerr << "modalsynth-cli: " << whyNot << "\n" << cli::UsageText();
        return kExitUsage;
    }
    try {
        if (options->command == cli::Command::Help || options->command == cli::Command::Version) {
            if (options->command == cli::Command::Help)
                std::cout << cli::UsageText();
            else
                std::cout << "modalsynth-cli " << ProgramVersion() << '\n';
            CheckStdout();
            return 0;
        }
        return Run(*options);
    } catch (const ExitError& error) {
        std::cerr << (error.Status() == kExitUsage ? "modalsynth-cli: " : "") << error.what() << '\n';
        return error.Status();
    } catch (const std::filesystem::filesystem_error& error) {
        // E.g. the search for the parameter file (no /proc, a folder that may not be read).
        std::cerr << "Ошибка файловой системы: " << ShownPath(error.path1().string()) << ": "
                  << SystemReason(error.code().value()) << '\n';
        return kExitError;
    } catch (const std::exception& error) {
        std::cout.clear();
        std::cout.flush();
        std::cerr << ErrorBoxText(error.what()) << '\n';
        return kExitError;
    }
}
