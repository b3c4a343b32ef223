// SPDX-License-Identifier: GPL-3.0-or-later
// The [Report] keys: who hands the report in, read from the file, edited in
// the editor's document like any key, and never part of the model.
#include "params/file_store.h"
#include "params/parameter_document.h"
#include "params/parameter_reading.h"
#include "params/parameter_snapshot.h"
#include "params/parameter_warnings.h"
#include "params/report_identity.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace modalsynth {
namespace {

// Gives the position of a key in kParameterTable, by which ParameterDocument addresses its fields.
// The section is not compared, so the first entry with this key wins.
std::size_t IndexOf(std::string_view key)
{
    for (std::size_t i = 0; i < kParameterTable.size(); ++i)
        if (kParameterTable[i].key == key)
            return i;
    // A misspelled key stops the test here instead of passing an index outside the table to the
    // document.
    throw std::logic_error("no key " + std::string(key));
}

TEST(ReportIdentity, ReadsEachKeyOfTheSectionAndLeavesTheMissingOnesEmpty)
{
    // Spaces around the key and the value are dropped, a semicolon inside a value does not start a
    // comment, and [Other] ends the section.
    const ReportIdentity identity = ReadReportIdentity(
        "[Data]\nKu=2\n[Report]\nstudent=Иванов И. И.\ngroup = АУ-21 \nvariant=7; не комментарий\n[Other]\nteacher=X\n");
    EXPECT_EQ(identity.student, "Иванов И. И.");
    EXPECT_EQ(identity.group, "АУ-21");
    EXPECT_EQ(identity.variant, "7; не комментарий");
    EXPECT_EQ(identity.teacher, "");  // another section's key
    EXPECT_EQ(identity.course, "");
}

TEST(ReportIdentity, BytesThatAreNoTextAreShownEscaped)
{
    // Each byte that cannot be shown becomes \x and two capital hex digits, while the letters
    // around it stay.
    const ReportIdentity identity = ReadReportIdentity(std::string("[Report]\nstudent=a\xff\x01z\n"));
    EXPECT_EQ(identity.student, "a\\xFF\\x01z");
}

TEST(ReportIdentity, AnyTextIsReadWithoutAWarningAndTheModelIsTheSame)
{
    const test::TempDir dir;
    const std::string plain = "[Data]\nKu=2\nu0=10\n";
    const std::filesystem::path without = dir.Write("a.txt", plain);
    // The same text plus a [Report] section. The value 1,5 looks like a number with the wrong
    // separator for the "." used below, and must still raise no warning.
    const std::filesystem::path with = dir.Write("b.txt", plain + "[Report]\nstudent=1,5\ncourse=ТАУ\n");
    ModelParameters a, b;
    ReadModelParameters(without, a);
    ReadModelParameters(with, b);
    // A spec reaches its model field through one of these member pointers; a null one means the
    // field is not of that type and must not be dereferenced.
    for (const ParameterSpec& spec : kParameterTable) {
        if (spec.real != nullptr) {
            EXPECT_EQ(a.*spec.real, b.*spec.real) << spec.key;
        }
        if (spec.integer != nullptr) {
            EXPECT_EQ(a.*spec.integer, b.*spec.integer) << spec.key;
        }
        if (spec.choice != nullptr) {
            EXPECT_EQ(a.*spec.choice, b.*spec.choice) << spec.key;
        }
    }
    EXPECT_EQ(a.dt, b.dt);
    EXPECT_TRUE(FindUnreadValues(with, ".").empty());
}

TEST(ReportIdentity, TheEditorWritesAndClearsAFieldAndRefusesALineBreak)
{
    const test::TempDir dir;
    const std::filesystem::path file = dir.Path() / "new.txt";
    // The file does not exist yet: its fields start out empty and without a problem, and the first
    // Save creates it.
    ParameterDocument document({file, file});
    EXPECT_EQ(document.Text(IndexOf("student")), "");
    EXPECT_FALSE(document.Problem(IndexOf("student")));
    document.SetText(IndexOf("student"), "Петрова А. Б.");
    document.SetText(IndexOf("variant"), "12");
    // Save returns nothing on success and a value when it refuses.
    EXPECT_EQ(document.Save(), std::nullopt);
    std::string text = ReadWholeFile(file).value();
    // Just the two fields that were set are written, with no empty lines for the other keys of the
    // section.
    EXPECT_TRUE(text.ends_with("[Report]\nstudent=Петрова А. Б.\nvariant=12\n")) << text;
    EXPECT_EQ(ReadReportIdentity(text).student, "Петрова А. Б.");

    // Blank text clears the field; the variant saved before must survive.
    document.SetText(IndexOf("student"), "  ");
    EXPECT_EQ(document.Save(), std::nullopt);
    text = ReadWholeFile(file).value();
    EXPECT_EQ(ReadReportIdentity(text).student, "");
    EXPECT_EQ(ReadReportIdentity(text).variant, "12");

    // Written out, the line break would split the value over two lines of the file.
    document.SetText(IndexOf("group"), "А\nБ");
    ASSERT_TRUE(document.Problem(IndexOf("group")));
    EXPECT_TRUE(document.Save().has_value());
    // The refused Save must leave the file byte for byte as the second one wrote it.
    EXPECT_EQ(ReadWholeFile(file).value(), text);
}

}  // namespace
}  // namespace modalsynth
