// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/ini_lookup.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace modalsynth {
namespace {

// Each LookupCase holds a whole file as text, the section and key to look for, and the value
// expected back. Two parameterized tests run every case, one through a file on disk and one
// through FindIniValue on the same bytes in memory, so both lookups are held to one table. The
// other tests cover paths that cannot be read, values longer than kMaxValueLength, very long
// lines, and random texts on which the stream and memory lookups must agree. A missing key and an
// empty value both read as an empty string.
struct LookupCase {
    const char* name;
    // A std::string rather than a plain pointer, because the nul_byte case carries a NUL that
    // would end a C string early; expected is one for the same reason.
    std::string file;
    const char* section;
    const char* key;
    std::string expected;
};

class IniLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookup, FindsTheValueTheWayTheProfileLookupDoes)
{
    const LookupCase& c = GetParam();
    test::TempDir dir;
    const auto file = dir.Write("params.txt", c.file);
    EXPECT_EQ(LookupIniValue(file, c.section, c.key), c.expected);
}

// The lookup in a command's snapshot follows the same rules.
TEST_P(IniLookup, FindsTheSameValueInTextInMemory)
{
    const LookupCase& c = GetParam();
    const IniValue value = FindIniValue(c.file, c.section, c.key);
    EXPECT_EQ(value.text, c.expected);
    // The table's values are far below kMaxValueLength, so none may be reported as cut.
    EXPECT_FALSE(value.cut);
}

// Blanks are trimmed only at the ends, so "  2 5  " gives "2 5". Only the first section of a name
// is searched: in first_section_counts the Ku=3 under the second [Data] is not found. Two of three
// byte order mark bytes stay part of the line, which then is no header, and Ku belongs to no
// section. The nul_byte strings need explicit lengths: 7 bytes for the header line, 4 for Ku=2,
// then NUL, x and the line break make 14.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLookup,
    ::testing::Values(
        LookupCase{"plain", "[Data]\nKu=2\n", "Data", "Ku", "2"},
        LookupCase{"case_insensitive", "[DATA]\nKU=2\n", "Data", "Ku", "2"},
        LookupCase{"blanks_around", "  [ Data ]  \n  Ku  =  2 5  \n", "Data", "Ku", "2 5"},
        LookupCase{"tabs_around", "[Data]\n\tKu\t=\t2\t\n", "Data", "Ku", "2"},
        LookupCase{"crlf", "[Data]\r\nKu=2\r\n", "Data", "Ku", "2"},
        LookupCase{"cr_only", "[Data]\rKu=2\r", "Data", "Ku", "2"},
        LookupCase{"no_final_break", "[Data]\nKu=2", "Data", "Ku", "2"},
        LookupCase{"missing_key", "[Data]\nx1=2\n", "Data", "Ku", ""},
        LookupCase{"missing_section", "[Model]\nKu=2\n", "Data", "Ku", ""},
        LookupCase{"key_before_any_section", "Ku=2\n[Data]\n", "Data", "Ku", ""},
        LookupCase{"key_in_other_section", "[Data]\n[Model]\npart=0.01\n", "Data", "part", ""},
        LookupCase{"empty_value", "[Data]\nKu=\n", "Data", "Ku", ""},
        LookupCase{"double_quotes", "[Data]\nKu=\"2\"\n", "Data", "Ku", "2"},
        LookupCase{"single_quotes", "[Data]\nKu='2'\n", "Data", "Ku", "2"},
        LookupCase{"unmatched_quotes", "[Data]\nKu=\"2'\n", "Data", "Ku", "\"2'"},
        LookupCase{"lone_quote", "[Data]\nKu=\"\n", "Data", "Ku", "\""},
        LookupCase{"comment_line", "[Data]\n;Ku=3\nKu=2\n", "Data", "Ku", "2"},
        LookupCase{"trailing_comment_kept", "[Data]\nu0=10 ; limit\n", "Data", "u0", "10 ; limit"},
        LookupCase{"first_key_counts", "[Data]\nKu=2\nKu=3\n", "Data", "Ku", "2"},
        LookupCase{"first_section_counts", "[Data]\nx1=1\n[Model]\n[Data]\nKu=3\n", "Data", "Ku", ""},
        LookupCase{"name_ends_at_bracket", "[Data]junk\nKu=2\n", "Data", "Ku", "2"},
        LookupCase{"unclosed_header", "[Data\nKu=2\n", "Data", "Ku", ""},
        LookupCase{"equals_in_value", "[Data]\nKu=a=b\n", "Data", "Ku", "a=b"},
        LookupCase{"nul_byte", std::string("[Data]\nKu=2\0x\n", 14), "Data", "Ku", std::string("2\0x", 3)},
        LookupCase{"byte_order_mark_skipped", "\xEF\xBB\xBF[Data]\nKu=2\n", "Data", "Ku", "2"},
        LookupCase{"byte_order_mark_then_crlf", "\xEF\xBB\xBF[Data]\r\nKu=2\r\n", "Data", "Ku", "2"},
        LookupCase{"byte_order_mark_only_at_the_start", "[Data]\n\xEF\xBB\xBFKu=2\n", "Data", "Ku", ""},
        LookupCase{"half_a_byte_order_mark", "\xEF\xBB[Data]\nKu=2\n", "Data", "Ku", ""},
        LookupCase{"invalid_utf8", "[Data]\n\xff\xfe=1\nKu=\xc3\n", "Data", "Ku", "\xc3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniLookupLimits, MissingFileReadsAsEmpty)
{
    test::TempDir dir;
    EXPECT_EQ(LookupIniValue(dir.Path() / "absent.txt", "Data", "Ku"), "");
    // On Linux a directory can be opened for reading and fail only at the first read, which is a
    // different failure from an absent file.
    EXPECT_EQ(LookupIniValue(dir.Path(), "Data", "Ku"), "");  // a directory
}

// The cut must not lose the place in the file: the rest of the 5000 bytes is passed over, and x1
// on the next line is still found.
TEST(IniLookupLimits, ReturnsTheFirst2047BytesOfALongValue)
{
    test::TempDir dir;
    const std::string value(5000, '7');
    const auto file = dir.Write("p.txt", "[Data]\nKu=" + value + "\nx1=1\n");
    EXPECT_EQ(LookupIniValue(file, "Data", "Ku"), value.substr(0, kMaxValueLength));
    EXPECT_EQ(LookupIniValue(file, "Data", "x1"), "1");
}

// The closing quote stands 10000 bytes after the opening one, far beyond the part that is
// returned, and three blanks follow it. The opening quote can be dropped only if the end of the
// line is examined too.
TEST(IniLookupLimits, LongQuotedValueLosesItsQuotes)
{
    test::TempDir dir;
    const std::string value(10000, 'q');
    const auto file = dir.Write("p.txt", "[Data]\nKu=\"" + value + "\"   \n");
    EXPECT_EQ(LookupIniValue(file, "Data", "Ku"), value.substr(0, kMaxValueLength));
}

// Two 10 MiB lines stand between the header and Ku, one without an equals sign and one with a huge
// key name. Neither may be taken for a section or for the key.
TEST(IniLookupLimits, HugeLinesDoNotHideTheKeysAfterThem)
{
    test::TempDir dir;
    const std::string huge(10 * 1024 * 1024, 'x');
    const auto file = dir.Write("p.txt", "[Data]\n" + huge + "\n" + huge + "=1\nKu=2\n[" + huge + "]\n");
    EXPECT_EQ(LookupIniValue(file, "Data", "Ku"), "2");
}

// The limit applies to the value after blanks and quotes are removed. A quoted value of
// kMaxValueLength bytes takes two bytes more in the file and is still whole, and 5000 trailing
// blanks do not count as a cut either.
TEST(IniLookupLimits, TextInMemoryTellsWhenAValueWasCut)
{
    const struct {
        const char* name;
        std::string value;  // as it stands in the file
        std::string expected;
        bool cut;
    } cases[] = {
        {"at_the_limit", std::string(kMaxValueLength, '7'), std::string(kMaxValueLength, '7'), false},
        {"one_byte_more", std::string(kMaxValueLength + 1, '7'), std::string(kMaxValueLength, '7'), true},
        {"quoted_at_the_limit", "\"" + std::string(kMaxValueLength, 'q') + "\"", std::string(kMaxValueLength, 'q'),
         false},
        {"blanks_after_the_limit", std::string(kMaxValueLength, '7') + std::string(5000, ' '),
         std::string(kMaxValueLength, '7'), false},
        {"beyond_the_kept_part", std::string(10000, '7'), std::string(kMaxValueLength, '7'), true},
        {"quoted_beyond_the_kept_part", "'" + std::string(10000, 'q') + "'  ", std::string(kMaxValueLength, 'q'),
         true},
    };
    for (const auto& c : cases) {
        const std::string text = "[Data]\nKu=" + c.value + "\nx1=1\n";
        const IniValue value = FindIniValue(text, "Data", "Ku");
        EXPECT_EQ(value.text, c.expected) << c.name;
        EXPECT_EQ(value.cut, c.cut) << c.name;
        EXPECT_EQ(FindIniValue(text, "Data", "x1").text, "1") << c.name;
    }
}

// The lookup in memory and the one on a stream agree on any text: long lines,
// quotes, blanks, NUL bytes and line breaks of every kind.
TEST(IniLookupLimits, TextInMemoryAndStreamAgree)
{
    // The long pieces push values past the limit: two runs of 1500 x make 3000 bytes, above 2047.
    // The NUL needs the count constructor, since a "\0" literal would convert to an empty string.
    const std::string pieces[] = {"\n", "\r", "\r\n", "[Data]", "[data", "]", "[Model]", "Ku", "ku", "=", " ", "\t",
                                  "\"", "'", ";", "2", std::string(1, '\0'), std::string(1500, 'x'),
                                  std::string(3000, ' ')};
    // The fixed seed repeats the same texts on each run with the same library, so the round number
    // printed on failure is enough to find the text again.
    std::mt19937 random(15);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int i = 0; i < 25; ++i)
            text += pieces[pick(random)];
        // No piece contains an f, so "factor" never occurs and checks that both lookups report
        // absence alike.
        for (const char* key : {"Ku", "factor"}) {
            // A lookup reads the stream onward from its position, so each key gets a fresh one.
            std::istringstream stream(text);
            const std::string streamed = LookupIniValue(stream, key[0] == 'K' ? "Data" : "Model", key);
            ASSERT_EQ(FindIniValue(text, key[0] == 'K' ? "Data" : "Model", key).text, streamed) << round;
        }
    }
}

}  // namespace
}  // namespace modalsynth
