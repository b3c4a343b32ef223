#include "file_store.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace modalsynth {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FolderContent(const fs::path& folder)
{
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteFileAtomically, ReplacesTheContentAndKeepsThePermissions)
{
    test::TempDir dir;
    const fs::path file = dir.Write("params.txt", "old");
    ::chmod(file.c_str(), 0640);
    WriteFileAtomically(file, "new content");
    EXPECT_EQ(ReadWholeFile(file), "new content");
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(FolderContent(dir.Path()), std::vector<fs::path>{"params.txt"});  // no temporary file left
}

TEST(WriteFileAtomically, CreatesFoldersAndTakesAnyPath)
{
    test::TempDir dir;
    const fs::path file = dir.Path() / "мои параметры" / "файл с пробелами.txt";
    WriteFileAtomically(file, "[Data]\nu0=1\n");
    EXPECT_EQ(ReadWholeFile(file), "[Data]\nu0=1\n");
    EXPECT_EQ(ReadWholeFile(dir.Path() / "missing.txt"), std::nullopt);
}

TEST(WriteFileAtomically, WritesThroughALinkToItsFile)
{
    test::TempDir dir;
    const fs::path file = dir.Write("real.txt", "old");
    fs::create_symlink(file, dir.Path() / "link.txt");
    WriteFileAtomically(dir.Path() / "link.txt", "new");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.txt"));
    EXPECT_EQ(ReadWholeFile(file), "new");

    // A link to a file that does not exist yet creates that file.
    fs::create_symlink("later.txt", dir.Path() / "dangling.txt");
    WriteFileAtomically(dir.Path() / "dangling.txt", "made");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "dangling.txt"));
    EXPECT_EQ(ReadWholeFile(dir.Path() / "later.txt"), "made");
}

// Without the right to write, the save fails with a reason naming the file,
// and the old file stays byte for byte, with no temporary file beside it.
TEST(WriteFileAtomically, FailureLeavesTheOldFileIntact)
{
    const struct {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;
    } cases[] = {{"read_only_file", 0777, 0444}, {"read_only_folder", 0555, 0666}};
    for (const auto& c : cases) {
        test::TempDir dir;
        const std::string old = "[Data]\r\nu0=10 ; old\r\n";
        const fs::path file = dir.Write("params.txt", old);
        ::chmod(file.c_str(), c.fileMode);
        ::chmod(dir.Path().c_str(), c.folderMode);
        const int result = test::RunWithoutRootRights([&] {
            try {
                WriteFileAtomically(file, "new");
                return 1;
            } catch (const FileError& error) {
                const std::string message = error.what();
                return message.find(file.string()) != std::string::npos &&
                               message.find("Permission denied") != std::string::npos
                           ? 0
                           : 2;
            }
        });
        ::chmod(dir.Path().c_str(), 0755);
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(ReadWholeFile(file), old) << c.name;
        EXPECT_EQ(FolderContent(dir.Path()), std::vector<fs::path>{"params.txt"}) << c.name;
    }
}

TEST(ReadWholeFile, AFolderIsAnErrorNotAnEmptyFile)
{
    test::TempDir dir;
    EXPECT_THROW(ReadWholeFile(dir.Path()), FileError);
}

}  // namespace
}  // namespace modalsynth
