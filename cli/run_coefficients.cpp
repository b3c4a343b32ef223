// SPDX-License-Identifier: GPL-3.0-or-later
// coefficients ALFA: the coefficient command, as the window's button runs it.
#include "cli/command.h"

#include "output/exit_error.h"
#include "cli/command_line_alfa.h"

namespace modalsynth::cli {

int RunCoefficients(CommandContext& context)
{
    return CommandLineCoefficients(context.engine, context.options.typedAlfa) ? 0 : kExitMessage;
}

}  // namespace modalsynth::cli
