// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/escaped_text.h"

namespace modalsynth {
namespace {

// Turns arbitrary bytes into one line of valid UTF-8. The main loop measures the character at the
// current position, then copies it, or escapes its bytes when it is invalid or a control
// character. The helpers work on single characters and expect at least one byte.
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 character at the start of `bytes`; 0 when
// they do not start with one (a stray, overlong, surrogate or too large form).
std::size_t CharacterLength(std::string_view bytes)
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;   // the range of the second byte
    unsigned char high = 0xBF;
    // C0 and C1 are left out as leads, since they could only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 followed by less than A0 would be overlong, and ED followed by more than 9F would be
        // a surrogate: ED A0 80 is U+D800.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 followed by less than 90 would be overlong, and F4 followed by more than 8F would
        // pass U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size is tested first, so a character cut off at the end is rejected before its missing
    // bytes are read.
    if (bytes.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!IsContinuation(at(i)))
            return 0;
    return length;
}

bool IsControl(std::string_view character)
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
    if (character.size() == 1)
        return at(0) < 0x20 || at(0) == 0x7F;
    if (character.size() == 2)
        return at(0) == 0xC2 && at(1) < 0xA0;  // U+0080..U+009F
    return character == "\u2028" || character == "\u2029";
}

void AppendEscaped(std::string& out, std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
}

}  // namespace

std::string EscapedText(std::string_view bytes)
{
    return EscapedText(bytes, bytes.size());
}

std::string EscapedText(std::string_view bytes, std::size_t limit)
{
    std::string out;
    std::size_t position = 0;
    while (position < bytes.size()) {
        const std::string_view rest = bytes.substr(position);
        const std::size_t length = CharacterLength(rest);
        // An invalid byte is taken alone, so a valid character right after it is still recognised.
        const std::size_t taken = length == 0 ? 1 : length;
        // The limit counts input bytes, not the longer escaped output. For "ab€" and a limit of 4,
        // the three-byte sign would end at 5, so the result is "ab…".
        if (position + taken > limit)
            break;
        const std::string_view character = rest.substr(0, taken);
        if (length == 0 || IsControl(character))
            AppendEscaped(out, character);
        else
            out += character;
        position += taken;
    }
    if (position < bytes.size())
        out += "…";
    return out;
}

}  // namespace modalsynth
