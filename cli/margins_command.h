#pragma once

#include "cli_options.h"
#include "synthesis_engine.h"

namespace modalsynth::cli {

// The margins command: the parameter echo, then for each of the sweep's alfa
// values the gain margin (dB), phase margin, delay margin and Ms of the loop
// broken at the plant input, and e of the loop whose actuator clips at +-u0;
// `--csv` writes them as a table. Prints to `log` (the engine's own log for
// the echo). Returns the exit status.
int RunMarginsCommand(const CliOptions& options, SynthesisEngine& engine, LogSink& log);

}  // namespace modalsynth::cli
