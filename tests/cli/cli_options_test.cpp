#include "cli_options.h"

#include <gtest/gtest.h>

namespace modalsynth::cli {
namespace {

TEST(CliOptions, ParsesCommandsAndOptionsInAnyOrder)
{
    const auto coefficients = ParseCliOptions({"coefficients", "-1", "--params", "p.txt"});
    ASSERT_TRUE(coefficients);
    EXPECT_EQ(coefficients->command, Command::Coefficients);
    EXPECT_EQ(coefficients->typedAlfa, "-1");
    EXPECT_EQ(coefficients->params, "p.txt");

    const auto sweep = ParseCliOptions({"--csv", "a.csv", "sweep", "--png", "a.png"});
    ASSERT_TRUE(sweep);
    EXPECT_EQ(sweep->command, Command::Sweep);
    EXPECT_EQ(sweep->csv, "a.csv");
    EXPECT_EQ(sweep->png, "a.png");

    const auto dashed = ParseCliOptions({"coefficients", "--", "--5"});
    ASSERT_TRUE(dashed);
    EXPECT_EQ(dashed->typedAlfa, "--5");
}

TEST(CliOptions, RejectsWhatIsNotACommand)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"coefficients"}, {"sweep", "x"}, {"--csv", "a", "coefficients", "1"},
             {"--params", "a", "--params", "b", "sweep"}, {"--png"}, {"--x", "sweep"}, {"plot"}})
        EXPECT_FALSE(ParseCliOptions(args)) << args.size();
}

}  // namespace
}  // namespace modalsynth::cli
