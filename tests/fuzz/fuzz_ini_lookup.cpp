// SPDX-License-Identifier: GPL-3.0-or-later
// The INI lookup on arbitrary bytes: any line length, NUL bytes, CR/LF mixes,
// invalid UTF-8, no final line break.
#include "params/ini_lookup.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const std::pair<const char*, const char*> kKeys[] = {
        {"Data", "x1"}, {"Data", "Ku"}, {"L1P", "a2"}, {"alfa", "alfastep"}, {"Model", "factor"}, {"", ""},
    };
    for (const auto& [section, key] : kKeys) {
        std::istringstream in(text);
        const std::string value = modalsynth::LookupIniValue(in, section, key);
        if (value.size() > modalsynth::kMaxValueLength)
            std::abort();
    }
    return 0;
}
