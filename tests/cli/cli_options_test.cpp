// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include <gtest/gtest.h>

namespace modalsynth::cli {
namespace {

TEST(CliOptions, ParsesCommandsAndOptionsInAnyOrder)
{
    // "-1" begins with a dash but is taken as the value of ALFA, not as an unknown option.
    const auto coefficients = ParseCliOptions({"coefficients", "-1", "--params", "p.txt"});
    ASSERT_TRUE(coefficients);
    EXPECT_EQ(coefficients->command, Command::Coefficients);
    EXPECT_EQ(coefficients->typedAlfa, "-1");
    EXPECT_EQ(coefficients->params, "p.txt");

    // One option stands before the command and one after it, so the parser cannot take the first
    // argument for the command.
    const auto sweep = ParseCliOptions({"--csv", "a.csv", "sweep", "--png", "a.png"});
    ASSERT_TRUE(sweep);
    EXPECT_EQ(sweep->command, Command::Sweep);
    EXPECT_EQ(sweep->csv, "a.csv");
    EXPECT_EQ(sweep->png, "a.png");

    const auto sweepJson = ParseCliOptions({"sweep", "--json", "s.json"});
    ASSERT_TRUE(sweepJson);
    EXPECT_EQ(sweepJson->command, Command::Sweep);
    EXPECT_EQ(sweepJson->json, "s.json");

    const auto response = ParseCliOptions({"--json", "r.json", "response", "13", "--svg", "r.svg", "--csv", "r.csv"});
    ASSERT_TRUE(response);
    EXPECT_EQ(response->command, Command::Response);
    EXPECT_EQ(response->typedAlfa, "13");
    EXPECT_EQ(response->json, "r.json");
    EXPECT_EQ(response->svg, "r.svg");
    EXPECT_EQ(response->csv, "r.csv");

    // After "--" nothing is read as an option. Two dashes otherwise start an option name, as the
    // refused --x below shows, while "-1" needs no such help.
    const auto dashed = ParseCliOptions({"coefficients", "--", "--5"});
    ASSERT_TRUE(dashed);
    EXPECT_EQ(dashed->typedAlfa, "--5");
}

TEST(CliOptions, RejectsWhatIsNotACommandAndSaysWhy)
{
    // The reasons are compared whole, so a change of wording in the parser must be made here too.
    // {"--png"} lacks both a value and a command, and the missing value is what gets reported.
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{}, "не указана команда"},
        {{"coefficients"}, "команде coefficients нужно одно значение ALFA"},
        {{"sweep", "x"}, "лишний аргумент «x»"},
        {{"--csv", "a", "coefficients", "1"}, "у команды coefficients нет --csv, --json, --png и --svg"},
        {{"--json", "a", "coefficients", "1"}, "у команды coefficients нет --csv, --json, --png и --svg"},
        {{"response"}, "команде response нужно одно значение ALFA"},
        {{"--params", "a", "--params", "b", "sweep"}, "параметр --params указан дважды"},
        {{"--png"}, "у параметра --png нет значения"},
        {{"--x", "sweep"}, "неизвестный параметр --x"},
        {{"plot"}, "неизвестная команда «plot»"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so that a reason left from the case before cannot satisfy
        // the comparison.
        std::string reason;
        EXPECT_FALSE(ParseCliOptions(c.args, &reason)) << c.reason;
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(CliOptions, VariantsTakeTemplatesInOrderAndAFirstNumberUpTo999)
{
    // --template may be repeated and keeps its order, even with other options between, whereas a
    // second --params or --first is refused. The count is per template: 2 * 3 variants from number
    // 7 end at 12.
    const auto two = ParseCliOptions({"--template", "a.txt", "--count", "3", "--seed", "5", "--template", "b.txt",
                                      "--out", "lab", "--first", "7", "variants"});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->command, Command::Variants);
    EXPECT_EQ(two->templateFiles, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(two->count, 3);
    EXPECT_EQ(two->firstNumber, 7);
    EXPECT_EQ(two->seed, 5u);

    // Without --first the numbering starts at 1, so 999 variants of one template end exactly at
    // the limit. A seed of 0 is a valid value and does not count as missing.
    const auto one =
        ParseCliOptions({"--template", "a.txt", "--count", "999", "--seed", "0", "--out", "lab", "variants"});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->count, 999);
    EXPECT_EQ(one->firstNumber, 1);
    // The highest start allowed, which leaves room for a single variant: 999 + 1 - 1 = 999.
    const auto last = ParseCliOptions({"--template", "a", "--count", "1", "--first", "999", "--seed", "0", "--out", "d",
                                       "variants"});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->firstNumber, 999);

    // Two limits are told apart. A single number outside 1 to 999 is refused under its option's
    // name; numbers that are valid alone can still fail together, as the last variant is first +
    // templates * count - 1. For --first 999 with --count 2 that is 1000.
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--template", "a", "--count", "1000", "--seed", "0", "--out", "d", "variants"},
         "--count: нужно целое число от 1 до 999, а не «1000»"},
        {{"--template", "a", "--count", "1", "--first", "0", "--seed", "0", "--out", "d", "variants"},
         "--first: нужно целое число от 1 до 999, а не «0»"},
        // 500 from each of two templates end at 1000.
        {{"--template", "a", "--template", "b", "--count", "500", "--seed", "0", "--out", "d", "variants"},
         "номер последнего варианта 1000 больше 999"},
        {{"--template", "a", "--count", "2", "--first", "999", "--seed", "0", "--out", "d", "variants"},
         "номер последнего варианта 1000 больше 999"},
        {{"--first", "2", "sweep"}, "--template, --count, --first и --out бывают только у команды variants"},
        {{"--template"}, "у параметра --template нет значения"},
        {{"--template", "a", "--count", "1", "--first", "1", "--first", "2", "--seed", "0", "--out", "d", "variants"},
         "параметр --first указан дважды"},
    };
    for (const auto& c : cases) {
        std::string reason;
        // The streamed reason names the failing case, since the loop gives the cases no names of
        // their own.
        EXPECT_FALSE(ParseCliOptions(c.args, &reason)) << c.reason;
        EXPECT_EQ(reason, c.reason);
    }
}

}  // namespace
}  // namespace modalsynth::cli
