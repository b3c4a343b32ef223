// SPDX-License-Identifier: GPL-3.0-or-later
// The paths and reasons of the command line's messages: one line, valid UTF-8, Russian.
#include "tests/cli/cli_run.h"
#include "output/system_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace modalsynth::cli {
namespace {

TEST(ShownPath, KeepsUtf8AndEscapesTheRest)
{
    const struct {
        std::string path;
        std::string shown;
    } cases[] = {
        {"", "«»"},
        {"nodir/x.out", "nodir/x.out"},
        {"каталог/файл.csv", "каталог/файл.csv"},
        {"a\nb", "a\\x0Ab"},
        {"tab\there", "tab\\x09here"},
        {"bad\xFF.csv", "bad\\xFF.csv"},
        {"cut\xD0", "cut\\xD0"},                 // a sequence cut at the end
        {"overlong\xC0\xAF", "overlong\\xC0\\xAF"},
        {"surrogate\xED\xA0\x80", "surrogate\\xED\\xA0\\x80"},
        {"emoji\xF0\x9F\x98\x80", "emoji\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownPath(c.path), c.shown);
        EXPECT_TRUE(test::IsUtf8(ShownPath(c.path)));
    }
}

TEST(SystemReason, IsRussianForTheReasonsOfFiles)
{
    EXPECT_EQ(SystemReason(ENOENT), "Нет такого файла или каталога");
    EXPECT_EQ(SystemReason(EACCES), "Отказано в доступе");
    EXPECT_EQ(SystemReason(EISDIR), "Это каталог");
    EXPECT_EQ(SystemReason(ENOSPC), "На устройстве не осталось свободного места");
}

}  // namespace
}  // namespace modalsynth::cli
