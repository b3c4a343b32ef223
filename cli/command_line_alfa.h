// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/synthesis_engine.h"

#include <string>

namespace modalsynth::cli {

// A typed ALFA as the command line reads it: with the regional decimal
// separator or with a point, whichever the text is written with. Spelled
// with the regional separator, as the engine reads it; a text of neither
// form comes back as it is.
std::string RegionalAlfaText(const std::string& typed);

// The engine takes the typed ALFA (RegionalAlfaText of it); a refused one
// gets the engine's message and then its reason on standard error.
bool TakeCommandLineAlfa(SynthesisEngine& engine, const std::string& typed);

// The coefficient command on the typed ALFA, refused as above.
bool CommandLineCoefficients(SynthesisEngine& engine, const std::string& typed);

}  // namespace modalsynth::cli
