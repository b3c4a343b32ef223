// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/program_version.h"

namespace modalsynth {

std::string_view ProgramVersion()
{
    return MODALSYNTH_VERSION;
}

}  // namespace modalsynth
