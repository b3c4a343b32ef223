// SPDX-License-Identifier: GPL-3.0-or-later
// A picture module built with another version (or, without
// MODALSYNTH_OTHER_VERSION, with no version at all, as modules were once
// built): the command line must refuse it and never reach its table, which
// here ends the process.
#include <cstdlib>

#ifdef MODALSYNTH_OTHER_VERSION
extern "C" __attribute__((visibility("default"))) const char* modalsynth_picture_module_version()
{
    return MODALSYNTH_OTHER_VERSION;
}
#endif

extern "C" __attribute__((visibility("default"))) const void* modalsynth_picture_module()
{
    std::abort();
}
