// SPDX-License-Identifier: GPL-3.0-or-later
// A key added to a section of a file with CR LF line ends goes after the
// section's last line, whole, with the file's own line end.
#include "params/ini_update.h"

#include <gtest/gtest.h>

namespace modalsynth {
namespace {

TEST(IniUpdateCrLf, AddedKeyFollowsTheSectionsLastLine)
{
    const IniChange change{"Data", "Ku", "2"};
    EXPECT_EQ(UpdateIniText("[Data]\r\nu0=10\r\n\r\n[alfa]\r\nalfa1=5\r\n", std::span(&change, 1)),
              "[Data]\r\nu0=10\r\nKu=2\r\n\r\n[alfa]\r\nalfa1=5\r\n");
}

}  // namespace
}  // namespace modalsynth
