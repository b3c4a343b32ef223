// SPDX-License-Identifier: GPL-3.0-or-later
// Log formatting with extreme values under every conversion the tool uses.
#include "params/log_format.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Formats one arbitrary float under a format picked by the first byte, and aborts if the line is
// longer than the limit. The next four bytes are copied as they are, so NaN, infinities and
// denormals occur too. The number of conversions in the format decides how many values are passed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace modalsynth;
    static const char* const kFormats[] = {
        "%.2f", "%.3f", "%.4f", "%.5f", "%.10f",
        "x1=%.3f f0=%.3f Ku=%.3f Kf=%.3f part=%.3f u0=%.3f a2=%.3f a1=%.3f",
        "Для оптимальной степени устойчивости alfaопт=%.5f Ke=%.5f b2=%.10f b1=%.10f",
    };
    if (size < 1 + sizeof(float))
        return 0;
    const char* format = kFormats[data[0] % (sizeof kFormats / sizeof *kFormats)];
    float value;
    std::memcpy(&value, data + 1, sizeof value);
    // The engine hands every log value over as a widened float.
    const double widened = value;
    std::string line = FormatLine("%i", {static_cast<std::int32_t>(data[0] * 16777619u)});
    int conversions = 0;
    // Counting percent signs is enough as no format holds a literal "%%"; the counts are 1, 4 or
    // 8, and 8 takes the default branch.
    for (const char* p = format; *p != '\0'; ++p)
        conversions += *p == '%';
    switch (conversions) {
    case 1:
        line = FormatLine(format, {widened});
        break;
    case 4:
        line = FormatLine(format, {widened, -widened, widened, -widened});
        break;
    default:
        line = FormatLine(format, {widened, widened, widened, widened, widened, widened, widened, widened});
    }
    // At most 255 characters of UTF-8.
    std::size_t characters = 0;
    for (char c : line)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (characters > kMaxLineCharacters)
        std::abort();
    return 0;
}
