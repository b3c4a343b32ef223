// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"
#include "engine/null_sinks.h"
#include "engine/synthesis_engine.h"

namespace modalsynth::test {

// The parameters of the file that ships with the tool, read as the engine reads them.
inline ModelParameters ShippedModel()
{
    NullLog log;
    SynthesisEngine engine(MODALSYNTH_SHIPPED_FILE, log);
    engine.LoadParameters();
    return engine.Parameters();
}

}  // namespace modalsynth::test
