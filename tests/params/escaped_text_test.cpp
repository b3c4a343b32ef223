// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/escaped_text.h"
#include "tests/support/test_support.h"
#include "tests/params/utf8_check.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

namespace modalsynth {
namespace {

// Pins down how EscapedText turns arbitrary bytes into text for one line: well-formed printable
// characters pass through, while malformed bytes, control characters and line separators become
// hex escapes, one for each byte. A table gives exact results, a second test covers the length
// limit, and the last feeds random mixes to a separate checker.
struct EscapeCase {
    const char* name;
    std::string bytes;
    std::string shown;
    auto NameParts() const { return std::tuple(name); }
};

class Escaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escaping, KeepsUtf8AndEscapesEverythingElse)
{
    EXPECT_EQ(EscapedText(GetParam().bytes), GetParam().shown);
}

// Some literals are split because a hex escape would swallow a following hex digit, such as the 2
// after 0xFF. The nul case passes its length, as a plain literal would end at the zero byte. Being
// valid UTF-8 is not enough to stay: C2 85 and E2 80 A8 are well formed but are a control
// character and a line separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, Escaping,
    ::testing::Values(
        EscapeCase{"ascii", "u0=10 ; limit", "u0=10 ; limit"},
        EscapeCase{"cyrillic_and_symbols", "Кратность ‴ €", "Кратность ‴ €"},
        EscapeCase{"four_byte_character", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        EscapeCase{"stray_byte", "1\xFF" "2", "1\\xFF2"},
        EscapeCase{"lone_continuation", "\x80", "\\x80"},
        EscapeCase{"cut_sequence", "\xD0", "\\xD0"},
        EscapeCase{"cut_sequence_then_ascii", "\xE2\x82" "a", "\\xE2\\x82a"},
        EscapeCase{"overlong_slash", "\xC0\xAF", "\\xC0\\xAF"},
        EscapeCase{"overlong_three_bytes", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
        EscapeCase{"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        EscapeCase{"beyond_unicode", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        EscapeCase{"nul", std::string("2\0x", 3), "2\\x00x"},
        EscapeCase{"line_breaks_and_tab", "a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
        EscapeCase{"escape_and_delete", "\x1B[31m\x7F", "\\x1B[31m\\x7F"},
        EscapeCase{"c1_control", "a\xC2\x85" "b", "a\\xC2\\x85b"},
        EscapeCase{"line_separator", "a\xE2\x80\xA8" "b", "a\\xE2\\x80\\xA8b"},
        EscapeCase{"nbsp_stays", "a\xC2\xA0" "b", "a\xC2\xA0" "b"}),
    test::ReadableCaseName());

TEST(Escaping, ALimitCutsBeforeACharacterAndSaysSo)
{
    EXPECT_EQ(EscapedText("abcdef", 6), "abcdef");
    EXPECT_EQ(EscapedText("abcdef", 4), "abcd…");
    EXPECT_EQ(EscapedText("абв", 5), "аб…");  // two bytes a letter: the third would cross the limit
    // The limit counts bytes of the input, not of the result: two bytes are taken, and the second
    // grows to four characters.
    EXPECT_EQ(EscapedText("a\xFF" "b", 2), "a\\xFF…");
}

// Whatever the bytes, the result is valid UTF-8 on one line, without control
// characters.
TEST(Escaping, AnyBytesGiveOneLineOfValidUtf8)
{
    // The checker itself: it rejects a surrogate and a stray byte.
    ASSERT_EQ(test::DecodeUtf8("\xED\xA0\x80"), std::nullopt);
    ASSERT_EQ(test::DecodeUtf8("\xFF"), std::nullopt);
    ASSERT_EQ(test::DecodeUtf8("аб"), (std::vector<char32_t>{0x430, 0x431}));
    // The checker must reject a line break too, or the loop below would prove nothing about
    // staying on one line.
    ASSERT_FALSE(test::IsOneLineOfUtf8("a\nb"));
    // Random bytes, mixed with whole and broken characters that random bytes
    // seldom make.
    const std::string fragments[] = {"a", "\xD0\xB0", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE2\x80\xA8",
                                     "\xC2\x85", "\xED\xA0\x80", "\xE2\x82", "\xF0\x9F", std::string(1, '\0')};
    std::mt19937 random(15);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        // Gives 0 to 29 pieces, so empty input comes up as well.
        for (int piece = byte(random) % 30; piece > 0; --piece) {
            const int pick = byte(random);
            // Half the pieces are single random bytes and half are fragments. Neighbours can join:
            // a cut E2 82 followed by a suitable byte becomes a whole character.
            if (pick < 128)
                bytes += static_cast<char>(byte(random));
            else
                bytes += fragments[static_cast<std::size_t>(pick) % std::size(fragments)];
        }
        EXPECT_TRUE(test::IsOneLineOfUtf8(EscapedText(bytes))) << round;
    }
}

}  // namespace
}  // namespace modalsynth
