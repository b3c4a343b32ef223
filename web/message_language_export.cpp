// SPDX-License-Identifier: GPL-3.0-or-later
// The language of the command line's help texts in the WebAssembly module:
// the caller names it, as the environment does for the native command line
// (output/message_language reads LC_ALL first).
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>

extern "C" EMSCRIPTEN_KEEPALIVE void modalsynth_set_language(const char* language)
{
    setenv("LC_ALL", std::strcmp(language, "ru") == 0 ? "ru_RU.UTF-8" : "C.UTF-8", 1);
}
