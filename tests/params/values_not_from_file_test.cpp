// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/values_not_from_file.h"
#include "tests/params/utf8_check.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace modalsynth {
namespace {

using Kind = NotFromFile::Kind;

std::vector<std::pair<Kind, std::string>> Items(const std::string& text)
{
    std::vector<std::pair<Kind, std::string>> items;
    for (const NotFromFile& item : ValuesNotFromFile({"/params/p.txt", text}, "."))
        items.emplace_back(item.kind, item.what);
    return items;
}

// The shipped example, behind a byte-order mark, with comments and blank
// lines: every value comes from the file.
TEST(ValuesNotFromFile, NoneInACompleteFile)
{
    EXPECT_TRUE(Items(test::kExampleFile).empty());
    EXPECT_TRUE(Items("\xEF\xBB\xBF; comment\r\n\r\n" + test::kExampleFile).empty());
    // Optional keys left out, and another program's section with any lines.
    EXPECT_TRUE(Items(test::kExampleFile + "[Variants]\ncount 10\nx=1\nx=2\n").empty());
}

TEST(ValuesNotFromFile, AbsentKeysInTableOrder)
{
    std::string text = test::kExampleFile;
    text.erase(text.find("a1=0.2\n"), 7);
    text.replace(text.find("factor=10"), 9, "factor=");
    EXPECT_EQ(Items(text), (std::vector<std::pair<Kind, std::string>>{{Kind::Absent, "[L1P] a1"},
                                                                      {Kind::Absent, "[Model] factor"}}));
}

// Each way the reader passes over a line, named by its number (a CRLF break
// counts once) and shown as it is written.
TEST(ValuesNotFromFile, SkippedLinesInTheFilesOrder)
{
    const std::string text = "Ku=3\r\n" + test::kExampleFile + "Ku 2\r\n[Data]\r\nKu=4\r\n[Model\r\nu0=1\r\n"
                             "[L1P]\r\na2=5\r\nKu=1\r\n";
    const std::vector<NotFromFile> items = ValuesNotFromFile({"/params/p.txt", text}, ".");
    std::vector<std::string> lines;
    for (const NotFromFile& item : items) {
        EXPECT_EQ(item.kind, Kind::Skipped);
        EXPECT_TRUE(test::IsOneLineOfUtf8(item.line)) << item.line;
        lines.push_back(item.line);
    }
    // After line 1 and the 17 lines of kExampleFile the rest starts at line 19.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Предупреждение: строка 1 «Ku=3» пропущена (ключ вне раздела)",
                         "Предупреждение: строка 19 «Ku 2» пропущена (не заголовок раздела, не «ключ=значение» и не "
                         "комментарий)",
                         "Предупреждение: строка 20 «[Data]» пропущена (раздел [Data] повторен, читается только первый)",
                         "Предупреждение: строка 21 «Ku=4» пропущена (ключ повторного раздела [Data])",
                         "Предупреждение: строка 22 «[Model» пропущена (заголовок раздела без «]»)",
                         "Предупреждение: строка 23 «u0=1» пропущена (ключ вне раздела)",
                         "Предупреждение: строка 24 «[L1P]» пропущена (раздел [L1P] повторен, читается только первый)",
                         "Предупреждение: строка 25 «a2=5» пропущена (ключ повторного раздела [L1P])",
                         "Предупреждение: строка 26 «Ku=1» пропущена (ключ повторного раздела [L1P])"}));
}

TEST(ValuesNotFromFile, RepeatedAndUnknownKeysOfASection)
{
    std::string text = test::kExampleFile;
    text.insert(text.find("[L1P]"), "KU=5\nKuu=1\n");
    EXPECT_EQ(Items(text), (std::vector<std::pair<Kind, std::string>>{{Kind::Skipped, "строка 8 «KU=5»"},
                                                                      {Kind::Skipped, "строка 9 «Kuu=1»"}}));
}

// Absent, then unread, then skipped: each kind in its own order.
TEST(ValuesNotFromFile, EveryKindInItsPlace)
{
    EXPECT_EQ(Items("\xEF\xBB\xBF[Data]\nKu=2x\nu0=abc\nx\n"),
              (std::vector<std::pair<Kind, std::string>>{
                  {Kind::Absent, "[Data] x1"},       {Kind::Absent, "[Data] f0"},
                  {Kind::Absent, "[Data] Kf"},       {Kind::Absent, "[Data] part"},
                  {Kind::Absent, "[L1P] a2"},        {Kind::Absent, "[L1P] a1"},
                  {Kind::Absent, "[alfa] alfa1"},    {Kind::Absent, "[alfa] alfa2"},
                  {Kind::Absent, "[alfa] alfastep"}, {Kind::Absent, "[Model] factor"},
                  {Kind::Absent, "[Model] tfinite"}, {Kind::Unread, "[Data] Ku"},
                  {Kind::Unread, "[Data] u0"},       {Kind::Skipped, "строка 4 «x»"}}));
}

}  // namespace
}  // namespace modalsynth
