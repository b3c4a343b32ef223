// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picture_module.h"

namespace modalsynth::cli {

// The picture module, loaded on the first call: from its place relative to
// this program's folder (an installation or the build tree), else from the
// folder it is installed to. A module that is missing or cannot be loaded is
// an ExitError with status 2 naming it.
const pictures::PictureModule& LoadPictureModule();

}  // namespace modalsynth::cli
