// SPDX-License-Identifier: GPL-3.0-or-later
// coefficients ALFA: the coefficient command, as the window's button runs it.
#include "cli/command.h"

#include "output/exit_error.h"
#include "output/standard_streams.h"

namespace modalsynth::cli {

int RunCoefficients(CommandContext& context)
{
    StderrMessages messages;
    return context.engine.CoefficientCommand(context.options.typedAlfa, messages) ? 0 : kExitMessage;
}

}  // namespace modalsynth::cli
