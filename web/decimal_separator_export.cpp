// SPDX-License-Identifier: GPL-3.0-or-later
// What the WebAssembly module exports beside the command line's main: the
// decimal separator of the caller's regional settings, which the command line
// reads its parameter file and typed alfa values with.
#include "params/number_text.h"

#include <emscripten/emscripten.h>

extern "C" EMSCRIPTEN_KEEPALIVE void modalsynth_set_decimal_separator(const char* separator)
{
    modalsynth::SetHostDecimalSeparator(separator);
}
