// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/file_store.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace modalsynth {
namespace {

namespace fs = std::filesystem;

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
    EXPECT_EQ(test::FolderContent(dir.Path()), std::vector<fs::path>{"params.txt"});  // no temporary file left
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
                               message.find("Отказано в доступе") != std::string::npos
                           ? 0
                           : 2;
            }
        });
        ::chmod(dir.Path().c_str(), 0755);
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(ReadWholeFile(file), old) << c.name;
        EXPECT_EQ(test::FolderContent(dir.Path()), std::vector<fs::path>{"params.txt"}) << c.name;
    }
}

// A system call of the save that fails: the save reports the file and the
// reason, leaves the old file byte for byte and no temporary file behind.
TEST(WriteFileAtomically, AFailingSystemCallLeavesTheOldFileAndNoTemporary)
{
    const auto failing = [](int error) {
        return [error](auto...) {
            errno = error;
            return -1;
        };
    };
    SaveSystemCalls failingWrite;
    failingWrite.write = [](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    SaveSystemCalls failingFsync;
    failingFsync.fsync = failing(EIO);
    SaveSystemCalls failingRename;
    failingRename.rename = failing(EXDEV);
    SaveSystemCalls failingOwner;
    failingOwner.fchown = failing(EIO);
    const struct {
        const char* name;
        const SaveSystemCalls& calls;
        const char* reason;
    } cases[] = {{"write", failingWrite, "На устройстве не осталось свободного места"},
                 {"fsync", failingFsync, "Ошибка ввода/вывода"},
                 {"rename", failingRename, "Неверная ссылка между устройствами"},
                 {"fchown", failingOwner, "Ошибка ввода/вывода"}};
    for (const auto& c : cases) {
        test::TempDir dir;
        const std::string old = "[Data]\nu0=10\n";
        const fs::path file = dir.Write("params.txt", old);
        try {
            WriteFileAtomically(file, "new", c.calls);
            ADD_FAILURE() << c.name;
        } catch (const FileError& error) {
            EXPECT_EQ(error.what(), "Не удалось сохранить файл «" + file.string() + "»: " + c.reason) << c.name;
        }
        EXPECT_EQ(ReadWholeFile(file), old) << c.name;
        EXPECT_EQ(test::FolderContent(dir.Path()), std::vector<fs::path>{"params.txt"}) << c.name;
    }
}

// The folder is flushed after the rename, so that the rename is on the disk.
TEST(WriteFileAtomically, FlushesTheFolderAfterTheRename)
{
    test::TempDir dir;
    const fs::path file = dir.Write("params.txt", "old");
    std::vector<std::string> flushed;  // what was flushed, and the file's content then
    SaveSystemCalls calls;
    calls.fsync = [&](int fd) {
        struct stat info{};
        ::fstat(fd, &info);
        flushed.push_back((S_ISDIR(info.st_mode) ? "folder:" : "file:") + ReadWholeFile(file).value_or(""));
        return ::fsync(fd);
    };
    WriteFileAtomically(file, "new", calls);
    EXPECT_EQ(flushed, (std::vector<std::string>{"file:old", "folder:new"}));

    // A folder that cannot be flushed: the file is saved, and the error says so.
    calls.fsync = [](int fd) {
        struct stat info{};
        ::fstat(fd, &info);
        if (!S_ISDIR(info.st_mode))
            return ::fsync(fd);
        errno = EIO;
        return -1;
    };
    try {
        WriteFileAtomically(file, "newer", calls);
        ADD_FAILURE();
    } catch (const FileError& error) {
        EXPECT_EQ(error.what(), "Файл сохранён, но его папку не удалось записать на диск «" + file.string() +
                                    "»: Ошибка ввода/вывода");
    }
    EXPECT_EQ(ReadWholeFile(file), "newer");
    EXPECT_EQ(test::FolderContent(dir.Path()), std::vector<fs::path>{"params.txt"});
}

// A file saved by root keeps its owner and group.
TEST(WriteFileAtomically, KeepsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    test::TempDir dir;
    const fs::path file = dir.Write("params.txt", "old");
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ::chmod(file.c_str(), 0664);
    WriteFileAtomically(file, "new");
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
}

// A saver who may not give the owner (EPERM) keeps the group where it can,
// and the save goes on.
TEST(WriteFileAtomically, WithoutTheRightToGiveTheOwnerKeepsTheGroup)
{
    test::TempDir dir;
    const fs::path file = dir.Write("params.txt", "old");
    ::chmod(file.c_str(), 0664);
    struct stat before{};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::vector<std::pair<uid_t, gid_t>> asked;
    SaveSystemCalls calls;
    calls.fchown = [&](int fd, uid_t uid, gid_t gid) {
        asked.emplace_back(uid, gid);
        if (uid != static_cast<uid_t>(-1)) {
            errno = EPERM;
            return -1;
        }
        return ::fchown(fd, uid, gid);
    };
    WriteFileAtomically(file, "new", calls);
    EXPECT_EQ(asked, (std::vector<std::pair<uid_t, gid_t>>{{before.st_uid, before.st_gid},
                                                           {static_cast<uid_t>(-1), before.st_gid}}));
    struct stat after{};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(ReadWholeFile(file), "new");
}

// A new file gets 0666 less the umask, applied by the kernel; the umask
// stays as it was.
TEST(WriteFileAtomically, ANewFileFollowsTheUmaskWithoutChangingIt)
{
    test::TempDir dir;
    const mode_t previous = ::umask(027);
    WriteFileAtomically(dir.Path() / "new.txt", "made");
    const mode_t after = ::umask(previous);
    EXPECT_EQ(after, 027u);
    struct stat info{};
    ASSERT_EQ(::stat((dir.Path() / "new.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(ReadWholeFile, AFolderIsAnErrorNotAnEmptyFile)
{
    test::TempDir dir;
    EXPECT_THROW(ReadWholeFile(dir.Path()), FileError);
}

TEST(ReadWholeFile, MoreThan64MiBIsAnError)
{
    test::TempDir dir;
    const fs::path file = dir.Path() / "large.txt";
    fs::resize_file(dir.Write("large.txt", ""), (64 << 20) + 1);  // sparse: zeros
    try {
        ReadWholeFile(file);
        ADD_FAILURE();
    } catch (const FileError& error) {
        EXPECT_EQ(error.what(), "Не удалось прочитать файл «" + file.string() + "»: Файл слишком велик");
    }
    EXPECT_EQ(ReadWholeFile(dir.Path() / "missing" / "file.txt"), std::nullopt);
}

}  // namespace
}  // namespace modalsynth
