// SPDX-License-Identifier: GPL-3.0-or-later
// The text commands start without Qt; the pictures load it on demand and
// keep its diagnostics off standard error.
#include "tests/cli/cli_run.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace modalsynth {
namespace {

class WithoutQt : public ::testing::Test {
protected:
    std::string In(const std::string& name) const { return (dir.Path() / name).string(); }
    test::TempDir dir;
    test::TempDir streams;
};

// LD_DEBUG=libs makes the dynamic loader name every library it loads, also
// those loaded later with dlopen, on standard error.
TEST_F(WithoutQt, TextCommandsLoadNoQtLibrary)
{
    const std::string params = dir.Write("params.txt", test::kExampleFile).string();
    const std::vector<std::vector<std::string>> commands{
        {"coefficients", "10"},
        {"--csv", In("points.csv"), "sweep"},
        {"--csv", In("rows.csv"), "--json", In("report.json"), "response", "13"},
    };
    for (std::vector<std::string> args : commands) {
        args.insert(args.begin(), {"--params", params});
        const test::CliOutcome outcome = test::RunCli(args, streams.Path(), {"LD_DEBUG=libs"});
        EXPECT_EQ(outcome.status, 0) << args.back();
        EXPECT_NE(outcome.err.find("libstdc++"), std::string::npos) << "the loader did not report";
        EXPECT_EQ(outcome.err.find("libQt6"), std::string::npos) << args.back();
    }
}

TEST_F(WithoutQt, PicturesLoadQtOnlyThenAndItSaysNothing)
{
    if (!MODALSYNTH_PICTURES)
        GTEST_SKIP() << "built without the UI: no picture module";
    const std::string params = dir.Write("params.txt", test::kExampleFile).string();
    const std::vector<std::string> args{"--params", params, "--png", In("r.png"), "--svg", In("r.svg"), "response", "13"};
    const test::CliOutcome traced = test::RunCli(args, streams.Path(), {"LD_DEBUG=libs"});
    EXPECT_EQ(traced.status, 0);
    EXPECT_NE(traced.err.find("libQt6Charts"), std::string::npos);

    // Without a display and without XDG_RUNTIME_DIR, as on a server.
    const test::CliOutcome quiet = test::RunCli(args, streams.Path(), {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    const std::string png = test::FileBytes(In("r.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 742);
    EXPECT_EQ(be32(20), 400);
    const std::string svg = test::FileBytes(In("r.svg"));
    EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 40);
    EXPECT_NE(svg.find("Переходный процесс"), std::string::npos);
}

}  // namespace
}  // namespace modalsynth
