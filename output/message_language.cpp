// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/message_language.h"

#include <cstdlib>
#include <string_view>

namespace modalsynth {

bool RussianMessages()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0')
            continue;
        const std::string_view locale(value);
        // "ru" alone or followed by a territory, codeset or modifier.
        return locale.starts_with("ru") &&
               (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
    }
    return false;
}

}  // namespace modalsynth
