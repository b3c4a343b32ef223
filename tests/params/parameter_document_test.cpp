// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/file_store.h"
#include "params/parameter_document.h"
#include "params/parameter_file.h"
#include "params/parameter_location.h"
#include "params/parameter_text.h"
#include "params/parameter_warnings.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace modalsynth {
namespace {

namespace fs = std::filesystem;

// The tests load real files into a ParameterDocument, edit fields, save, and compare the file's
// whole content; later ones check where the parameter file is looked for and how warnings are
// worded. Fields are addressed by their row in kParameterTable, which IndexOf finds from the key,
// throwing std::logic_error for a key the table lacks. Save has three outcomes: nullopt when
// written, a message when a field is invalid, and a FileError when writing fails. The location
// tests redirect the per-user directory, so they work only inside their own temporary directory.
std::size_t IndexOf(std::string_view key)
{
    for (std::size_t i = 0; i < kParameterTable.size(); ++i)
        if (kParameterTable[i].key == key)
            return i;
    throw std::logic_error("no key " + std::string(key));
}

// Holds what a save must carry over untouched: comments, CR LF ends, quotes, a repeated key and an
// unknown section. It has no a2, so that field shows its default.
const std::string kCommented =
    "; Example\r\n[Data]\r\nx1=1\r\n; the limit\r\nu0=\"10\"\r\nKu=2\r\n\r\n[alfa]\r\nalfa1=5\r\nalfastep=0.5\r\n"
    "alfastep=9\r\n[Unknown]\r\nfoo=bar\r\n";

TEST(ParameterDocument, SavesOnlyTheChangedLines)
{
    test::TempDir dir;
    const fs::path file = dir.Write("params.txt", kCommented);
    // The first path is the one read, the second the one saved to; here they are the same.
    ParameterDocument document({file, file});
    EXPECT_EQ(document.Text(IndexOf("u0")), "10");
    EXPECT_EQ(document.Text(IndexOf("alfastep")), "0.5");  // the first of a repeated key
    EXPECT_EQ(document.Text(IndexOf("a2")), "0.1");        // missing: the default
    EXPECT_FALSE(document.Modified());
    document.SetText(IndexOf("u0"), "12");
    // The outer blanks are typed on purpose: the saved line reads alfastep=0.25 without them.
    document.SetText(IndexOf("alfastep"), " 0.25 ");
    EXPECT_TRUE(document.Modified());
    EXPECT_EQ(document.Save(), std::nullopt);
    // The quotes around u0 stay, the second alfastep keeps its 9, and the missing a2 is not
    // written just because its default was shown.
    EXPECT_EQ(ReadWholeFile(file),
              "; Example\r\n[Data]\r\nx1=1\r\n; the limit\r\nu0=\"12\"\r\nKu=2\r\n\r\n[alfa]\r\nalfa1=5\r\nalfastep=0.25\r\n"
              "alfastep=9\r\n[Unknown]\r\nfoo=bar\r\n");
    EXPECT_FALSE(document.Modified());
    // The document's own write must not be mistaken for a change made by someone else.
    EXPECT_FALSE(document.ChangedOnDisk());
}

TEST(ParameterDocument, RefusesToSaveAnInvalidFieldAndSaysWhy)
{
    // The reasons are the texts shown to the user. A trailing comment counts as part of the value,
    // so "10 ; limit" is not a number, and 1e39 is refused because the largest float is about
    // 3.4e38.
    const struct {
        const char* key;
        const char* typed;
        const char* reason;
    } cases[] = {
        {"u0", "10 ; limit", "не число"},
        {"u0", "", "пустое значение"},
        {"factor", "2.5", "целый параметр, а записано дробное число"},
        {"part", "1,5", "десятичный разделитель «,», а по региональным настройкам нужен «.»"},
        {"x1", "1e39", "число вне диапазона 32-битного числа с плавающей точкой"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const fs::path file = dir.Write("params.txt", kCommented);
        ParameterDocument document({file, file});
        document.SetText(IndexOf(c.key), c.typed);
        EXPECT_EQ(document.Problem(IndexOf(c.key)), c.reason) << c.typed;
        // The message puts the key before the reason, and the file must keep its old bytes, since
        // one invalid field blocks the whole save.
        EXPECT_EQ(document.Save(), std::string(c.key) + ": " + c.reason);
        EXPECT_EQ(ReadWholeFile(file), kCommented);
    }
}

TEST(ParameterDocument, OffersTheRegionalFormatForValuesWrittenWithTheOther)
{
    MODALSYNTH_SKIP_WITHOUT_LOCALE(test::kCommaLocale);
    // Set before the document is built, because its default texts and its judgement of the file
    // depend on the separator in force.
    test::ScopedNumericLocale comma(test::kCommaLocale);
    test::TempDir dir;
    const fs::path file = dir.Write("params.txt", "[Data]\npart=0.01\nu0=10\n[Model]\nfactor=20.0\n");
    ParameterDocument document({file, file});
    EXPECT_EQ(document.FileProblem(IndexOf("part")), "десятичный разделитель «.», а по региональным настройкам нужен «,»");
    // A whole number has no separator and is right in both formats.
    EXPECT_EQ(document.FileProblem(IndexOf("u0")), std::nullopt);
    EXPECT_EQ(document.FileProblem(IndexOf("factor")), "целый параметр, а записано дробное число");
    EXPECT_EQ(document.Text(IndexOf("a2")), "0,1");  // a default in the regional format
    EXPECT_TRUE(document.RewriteInRegionalFormat());
    EXPECT_EQ(document.Text(IndexOf("part")), "0,01");
    // An integer field needs a text without a fraction, so 20.0 is typed over as 20 before saving.
    document.SetText(IndexOf("factor"), "20");
    EXPECT_EQ(document.Save(), std::nullopt);
    EXPECT_EQ(ReadWholeFile(file), "[Data]\npart=0,01\nu0=10\n[Model]\nfactor=20\n");
}

TEST(ParameterDocument, NoticesAFileReplacedOnDiskAndKeepsItsOtherChanges)
{
    test::TempDir dir;
    const fs::path file = dir.Write("params.txt", "[Data]\nu0=10\nKu=2\n");
    ParameterDocument document({file, file});
    document.SetText(IndexOf("u0"), "12");
    dir.Write("params.txt", "; edited elsewhere\n[Data]\nu0=10\nKu=3\n");
    EXPECT_TRUE(document.ChangedOnDisk());
    EXPECT_EQ(document.Save(), std::nullopt);  // the user chose to keep both
    // Only the edited u0 is put into the text now on disk. Writing back the text loaded earlier
    // would have returned Ku to 2 and lost the comment.
    EXPECT_EQ(ReadWholeFile(file), "; edited elsewhere\n[Data]\nu0=12\nKu=3\n");
    document.Reload();
    EXPECT_EQ(document.Text(IndexOf("Ku")), "3");
}

TEST(ParameterDocument, CreatesAMissingFileFromTheTable)
{
    test::TempDir dir;
    // The directory "new" does not exist yet either, so saving has to create it.
    const fs::path file = dir.Path() / "new" / "params.txt";
    ParameterDocument document({file, file});
    document.SetText(IndexOf("u0"), "12");
    EXPECT_EQ(document.Save(), std::nullopt);
    // With no file to preserve, every key of the table is written under its section, the edited u0
    // with 12 and the others with their defaults. An existing file does not get its missing keys
    // filled in like this.
    EXPECT_EQ(ReadWholeFile(file), "[Data]\nx1=0.1\nf0=0.1\nKu=0.1\nKf=0.1\npart=0.1\nu0=12\n[L1P]\na2=0.1\na1=0.1\n"
                                   "[alfa]\nalfa1=0.1\nalfa2=0.1\nalfastep=0.1\n[Model]\nfactor=10\ntfinite=10\n");
}

TEST(ParameterDocument, FailedSaveKeepsTheEditsAndSaveAsMovesToTheNewFile)
{
    test::TempDir dir;
    const fs::path file = dir.Write("params.txt", kCommented);
    ::chmod(dir.Path().c_str(), 0555);
    // Root ignores the directory's missing write permission, so the save would succeed with root
    // rights. The result is a code: 1 if the save did not fail, 2 if the edit was lost, 3 if
    // SaveAs went wrong, 0 if all held.
    const int result = test::RunWithoutRootRights([&] {
        ParameterDocument document({file, file});
        document.SetText(IndexOf("u0"), "12");
        try {
            document.Save();
            return 1;
        } catch (const FileError&) {
        }
        if (document.Text(IndexOf("u0")) != "12" || !document.Modified())
            return 2;
        // Lies outside the read-only directory, and the process id keeps parallel runs apart.
        const fs::path elsewhere = fs::temp_directory_path() / ("modalsynth-save-as-" + std::to_string(::getpid()) + ".txt");
        // SaveAs returns nullopt on success, hence the negation. The order matters: the new file
        // is read only after SaveAs has succeeded and the document has moved to it.
        const bool saved = !document.SaveAs(elsewhere) && document.Location().file == elsewhere &&
                           ReadWholeFile(elsewhere)->find("u0=\"12\"") != std::string::npos;
        fs::remove(elsewhere);
        return saved ? 0 : 3;
    });
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadWholeFile(file), kCommented);
}

// Points XDG_CONFIG_HOME into the test's own directory, so the real settings of whoever runs the
// tests are neither read nor overwritten. The variable belongs to the whole process, so it is
// removed again after each test.
class ParameterLocationTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", (dir.Path() / "config").c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }
    test::TempDir dir;
};

TEST_F(ParameterLocationTest, BesideTheExecutableThenPerUserThenShipped)
{
    const fs::path bin = dir.Path() / "prefix" / "bin";
    const fs::path beside = bin / "modalsynth.txt";
    const fs::path user = dir.Path() / "config" / "modalsynth" / "modalsynth.txt";
    const fs::path shipped = dir.Path() / "prefix" / "share" / "modalsynth" / "modalsynth.txt";
    EXPECT_EQ(UserParameterFile(), user);
    EXPECT_EQ(ShippedParameterFile(bin), shipped);

    // Searches anew on each call, so the same arguments give another answer once a file appears.
    // The files are created from lowest to highest priority, and each takes over from the one
    // before.
    auto located = [&] { const ParameterLocation l = LocateParameterFile(beside, bin); return std::pair(l.file, l.saveTo); };
    EXPECT_EQ(located(), std::pair(user, user));  // nothing yet: the per-user file, created on save
    WriteFileAtomically(shipped, "[Data]\nu0=10\n");
    // The shipped file is only read; saving goes to the per-user one.
    EXPECT_EQ(located(), std::pair(shipped, user));
    WriteFileAtomically(user, "[Data]\nu0=11\n");
    EXPECT_EQ(located(), std::pair(user, user));
    WriteFileAtomically(beside, "[Data]\nu0=12\n");
    EXPECT_EQ(located(), std::pair(beside, beside));

    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored
    // Needs HOME in the environment, from which the fallback path is built.
    EXPECT_EQ(UserParameterFile(), fs::path(std::getenv("HOME")) / ".config" / "modalsynth" / "modalsynth.txt");
}

TEST_F(ParameterLocationTest, SavingTheShippedExampleWritesThePerUserFile)
{
    const fs::path bin = dir.Path() / "prefix" / "bin";
    const fs::path shipped = ShippedParameterFile(bin);
    WriteFileAtomically(shipped, "; shipped\n[Data]\nu0=10\n");
    ParameterDocument document(LocateParameterFile(bin / "modalsynth.txt", bin));
    document.SetText(IndexOf("u0"), "12");
    EXPECT_EQ(document.Save(), std::nullopt);
    EXPECT_EQ(ReadWholeFile(shipped), "; shipped\n[Data]\nu0=10\n");
    // The per-user file starts from the shipped text, comment included, with the edit applied.
    EXPECT_EQ(ReadWholeFile(UserParameterFile()), "; shipped\n[Data]\nu0=12\n");
    // After the save the document belongs to the per-user file, so what was read and what is
    // written are one file again.
    EXPECT_EQ(document.Location().file, UserParameterFile());
}

// The window and the command line look in the same places: modalsynth.txt
// beside the executable whatever the copy is called, and without the
// executable's path (no /proc) the per-user file alone.
TEST_F(ParameterLocationTest, DefaultPlaceIsTheSameForEveryCopy)
{
    const fs::path bin = dir.Path() / "prefix" / "bin";
    const fs::path user = dir.Path() / "config" / "modalsynth" / "modalsynth.txt";
    WriteFileAtomically(ShippedParameterFile(bin), "[Data]\nu0=10\n");
    auto located = [&](const std::optional<fs::path>& executable) {
        const ParameterLocation l = DefaultParameterLocation(executable);
        return std::pair(l.file, l.saveTo);
    };
    // The name of the executable plays no part; only its directory leads to the neighbouring file
    // and to the shipped one.
    EXPECT_EQ(located(bin / "renamed-copy"), std::pair(ShippedParameterFile(bin), user));
    EXPECT_EQ(located(std::nullopt), std::pair(user, user));
    WriteFileAtomically(bin / "modalsynth.txt", "[Data]\nu0=12\n");
    EXPECT_EQ(located(bin / "modalsynth"), std::pair(bin / "modalsynth.txt", bin / "modalsynth.txt"));
    EXPECT_EQ(located(bin / "modalsynth-cli"), std::pair(bin / "modalsynth.txt", bin / "modalsynth.txt"));
    EXPECT_EQ(located(bin / "renamed-copy.exe"), std::pair(bin / "modalsynth.txt", bin / "modalsynth.txt"));
    // Even with a file beside the executables, an unknown path leaves only the per-user place.
    EXPECT_EQ(located(std::nullopt), std::pair(user, user));
    // The running program looks itself up.
    EXPECT_EQ(DefaultParameterLocation().file, DefaultParameterLocation(RunningExecutablePath()).file);
}

TEST(ParameterWarnings, NameTheKeyTheTextTheReasonAndTheDefault)
{
    MODALSYNTH_SKIP_WITHOUT_LOCALE(test::kCommaLocale);
    test::ScopedNumericLocale comma(test::kCommaLocale);
    test::TempDir dir;
    const fs::path file = dir.Write("params.txt", "[Data]\npart=0.01\nu0=10 ; limit\nKu=2\n[Model]\ntfinite=2.5\n");
    std::vector<std::string> lines;
    // The comma is passed twice: once to judge the values and once to write the default as 0,1.
    // Ku=2 reads well and gives no line, so three warnings remain from four keys.
    for (const UnreadValue& unread : FindUnreadValues(file, ","))
        lines.push_back(WarningLine(unread, ","));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Предупреждение: [Data] part=0.01 не прочитано (десятичный разделитель «.», а по региональным "
                         "настройкам нужен «,»), взято значение по умолчанию 0,1",
                         "Предупреждение: [Data] u0=10 ; limit не прочитано (не число), взято значение по умолчанию 0,1",
                         "Предупреждение: [Model] tfinite=2.5 не прочитано (целый параметр, а записано дробное число), "
                         "взято значение по умолчанию 10"}));
}

}  // namespace
}  // namespace modalsynth
