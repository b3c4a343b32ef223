// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/picture_module.h"

namespace modalsynth::cli {

// The picture module, loaded on the first call: for a program of the build
// tree, the build tree's module only; otherwise from its place relative to
// this program's folder, else from the folder it is installed to. A module
// that is missing, cannot be loaded or is of another version than this
// program's is an ExitError with status 2 naming it (and both versions).
const pictures::PictureModule& LoadPictureModule();

}  // namespace modalsynth::cli
