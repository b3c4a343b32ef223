// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/system_text.h"

#include "params/escaped_text.h"

namespace modalsynth {

// Escapes a path for messages; an empty one would otherwise leave nothing to see.
std::string ShownPath(std::string_view path)
{
    return path.empty() ? std::string("«»") : EscapedText(path);
}

}  // namespace modalsynth
