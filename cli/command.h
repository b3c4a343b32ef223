// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/cli_options.h"
#include "output/output_file.h"
#include "pictures/picture_module.h"
#include "engine/synthesis_engine.h"

#include <filesystem>
#include <optional>

namespace modalsynth::cli {

// What a command works with: its options, the engine on the parameter file,
// and its output files, all checked and opened before it starts.
struct CommandContext {
    CommandContext(const CliOptions& options, SynthesisEngine& engine) : options(options), engine(engine) {}

    const CliOptions& options;
    SynthesisEngine& engine;
    std::optional<OutputFile> csv, json, png, svg, envelopeCsv, pdf, html;
    const pictures::PictureModule* pictures = nullptr;  // when --png, --svg, --pdf or --html is given
    std::filesystem::path parameterFile;  // the file the engine reads
    // The parameter file the command read, or nothing when none existed
    // (FileRead; set when the engine loads the parameters).
    std::optional<std::filesystem::path> parameterFileRead;

    pictures::Formats PictureFormats() const { return {png.has_value(), svg.has_value()}; }
    void WritePictures(const pictures::Pictures& drawn)
    {
        if (png)
            png->Write(drawn.png);
        if (svg)
            svg->Write(drawn.svg);
    }
};

// The file, or null when its option was not given.
inline OutputFile* Given(std::optional<OutputFile>& file)
{
    return file ? &*file : nullptr;
}

// Each command returns the exit status; a failure is an Exception (status 2).
int RunCoefficients(CommandContext& context);
int RunSweep(CommandContext& context);
int RunResponse(CommandContext& context);
int RunMargins(CommandContext& context);
int RunReport(CommandContext& context);
int RunForms(CommandContext& context);
// Commands on many parameter files, without the engine of one.
int RunAnswers(const CliOptions& options);
int RunVariants(const CliOptions& options);
// Needs no parameter file: the reports carry theirs.
int RunVerify(const CliOptions& options);

}  // namespace modalsynth::cli
