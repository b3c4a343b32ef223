// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/error_text.h"

namespace modalsynth {

std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

}  // namespace modalsynth
