// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's sweep picture carries the optimum marker, the line at
// the exact u0 limit and the shading of the Euler-divergent range, as the
// window's chart does.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <sstream>

namespace modalsynth {
namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `sweep --svg` for the parameter text; the picture's SVG text.
std::string SweepPicture(const test::TempDir& dir, const std::string& parameters)
{
    const std::string command = "LC_ALL=C.UTF-8 '" + std::string(MODALSYNTH_CLI) + "' --params '" +
                                dir.Write("params.txt", parameters).string() + "' --svg '" +
                                (dir.Path() / "sweep.svg").string() + "' sweep >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    return ReadText(dir.Path() / "sweep.svg");
}

TEST(SweepPicture, StudentFileShowsTheOptimumTheU0LimitAndTheDivergentRange)
{
    if (!MODALSYNTH_PICTURES)
        GTEST_SKIP() << "built without the UI: no picture module";
    test::TempDir dir;
    const std::string svg = SweepPicture(
        dir, "[Data]\nx1=1\nf0=0.5\nKu=1.5\nKf=1\npart=0.02\nu0=8\n[L1P]\na2=0.02\na1=0.3\n"
             "[alfa]\nalfa1=2\nalfa2=20\nalfastep=0.25\n[Model]\nfactor=10\ntfinite=5\n");
    EXPECT_NE(svg.find("#ff8c00"), std::string::npos);           // the optimum's orange marker
    EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);  // the dashed u0-limit line
    EXPECT_NE(svg.find("#ffaa00"), std::string::npos);           // the light shading
}

TEST(SweepPicture, NoLimitLineOrShadingWhereThereIsNone)
{
    if (!MODALSYNTH_PICTURES)
        GTEST_SKIP() << "built without the UI: no picture module";
    test::TempDir dir;
    // The shipped sweep with u0 never reached and a fine step: nothing to mark.
    std::string file = test::kExampleFile;
    file.replace(file.find("u0=10"), 5, "u0=1e6");
    file.replace(file.find("factor=10"), 9, "factor=40");
    const std::string svg = SweepPicture(dir, file);
    EXPECT_EQ(svg.find("stroke-dasharray"), std::string::npos);
    EXPECT_EQ(svg.find("#ffaa00"), std::string::npos);
}

}  // namespace
}  // namespace modalsynth
