// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/ini_lookup.h"
#include "params/ini_update.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace modalsynth {
namespace {

// Each UpdateCase gives a text, the changes to make and the exact text that must result. The test
// compares the bytes after UpdateIniText and then reads each changed value back with
// LookupIniValue, so the writer and the reader must agree on which occurrence of a section or key
// counts. A separate test puts a very long line before the changed key.
struct UpdateCase {
    const char* name;
    std::string before;
    std::vector<IniChange> changes;
    std::string after;
    auto NameParts() const { return std::tuple(name); }
};

class IniUpdate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(IniUpdate, ChangesOnlyTheValuesAndReadsThemBack)
{
    const UpdateCase& c = GetParam();
    const std::string after = UpdateIniText(c.before, c.changes);
    EXPECT_EQ(after, c.after);
    for (const IniChange& change : c.changes) {
        // Each change is looked up from the start of the text, so a stream used for an earlier key
        // cannot be shared.
        std::istringstream text(after);
        EXPECT_EQ(LookupIniValue(text, change.section, change.key), change.value) << change.key;
    }
}

// A missing key goes after the last non-blank line of its section, before the blank line that
// precedes the next header. In missing_key_no_final_break the added line borrows the file's CR LF
// as separator, and the text still ends without a break; a new section at the end does get one. An
// unclosed header ends the section, so the u0=5 below [broken is left alone and a new u0 goes in
// above it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniUpdate,
    ::testing::Values(
        UpdateCase{"in_place", "[Data]\nKu=2\nu0=10\n", {{"Data", "u0", "12"}}, "[Data]\nKu=2\nu0=12\n"},
        UpdateCase{"crlf_and_comments_kept",
                   "; plant\r\n[Data]\r\n; limit\r\nu0 = 10 \r\nx=1\r\n\r\n[alfa]\r\nalfastep=0.5\r\n",
                   {{"Data", "u0", "12"}, {"alfa", "alfastep", "0.25"}},
                   "; plant\r\n[Data]\r\n; limit\r\nu0 = 12 \r\nx=1\r\n\r\n[alfa]\r\nalfastep=0.25\r\n"},
        UpdateCase{"first_of_repeated_key", "[Data]\nu0=1\nu0=2\n", {{"Data", "u0", "3"}}, "[Data]\nu0=3\nu0=2\n"},
        UpdateCase{"first_of_repeated_section", "[Data]\nKu=1\n[Data]\nu0=2\n", {{"Data", "u0", "3"}},
                   "[Data]\nKu=1\nu0=3\n[Data]\nu0=2\n"},
        UpdateCase{"quotes_kept", "[Data]\nu0=\"10\"\nKu='2'\n", {{"Data", "u0", "12"}, {"Data", "Ku", "3"}},
                   "[Data]\nu0=\"12\"\nKu='3'\n"},
        UpdateCase{"case_insensitive", "[DATA]\nU0=10\n", {{"Data", "u0", "12"}}, "[DATA]\nU0=12\n"},
        UpdateCase{"missing_key_at_section_end", "[Data]\nKu=2\n\n[L1P]\na2=1\n", {{"Data", "u0", "12"}},
                   "[Data]\nKu=2\nu0=12\n\n[L1P]\na2=1\n"},
        UpdateCase{"missing_key_no_final_break", "[Data]\r\nKu=2", {{"Data", "u0", "12"}}, "[Data]\r\nKu=2\r\nu0=12"},
        UpdateCase{"missing_section_at_end", "[Data]\nKu=2", {{"Model", "factor", "20"}},
                   "[Data]\nKu=2\n[Model]\nfactor=20\n"},
        UpdateCase{"empty_file_gets_sections", "", {{"Data", "u0", "1"}, {"Model", "factor", "20"}},
                   "[Data]\nu0=1\n[Model]\nfactor=20\n"},
        UpdateCase{"unknown_keys_and_cr_only_kept", "[Data]\rfoo=bar\ru0=1\r[Other]\ru0=5\r",
                   {{"Data", "u0", "2"}}, "[Data]\rfoo=bar\ru0=2\r[Other]\ru0=5\r"},
        UpdateCase{"byte_order_mark_kept", "\xEF\xBB\xBF[Data]\nKu=1\nu0=5\n", {{"Data", "u0", "2"}},
                   "\xEF\xBB\xBF[Data]\nKu=1\nu0=2\n"},
        UpdateCase{"unclosed_header_ends_section", "[Data]\nKu=1\n[broken\nu0=5\n", {{"Data", "u0", "2"}},
                   "[Data]\nKu=1\nu0=2\n[broken\nu0=5\n"}),
    test::ReadableCaseName());

TEST(IniUpdateLongLine, KeepsATenMegabyteLineByteForByte)
{
    // The line is an ordinary key that no change names, so it must come through whole while the
    // key right after it is still found and replaced in place.
    const std::string longLine = "note=" + std::string(10 * 1024 * 1024, 'x');
    const std::string before = "[Data]\n" + longLine + "\nu0=10\n";
    EXPECT_EQ(UpdateIniText(before, std::vector<IniChange>{{"Data", "u0", "12"}}),
              "[Data]\n" + longLine + "\nu0=12\n");
}

}  // namespace
}  // namespace modalsynth
