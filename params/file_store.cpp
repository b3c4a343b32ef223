// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/file_store.h"

#include "params/escaped_text.h"
#include "params/followed_links.h"
#include "params/whole_file_read.h"
#include "params/system_reason.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace modalsynth {
namespace {

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int error)
{
    throw FileError(std::string(what) + " «" + EscapedText(path.string()) + "»: " + SystemReason(error));
}

// Closes a descriptor and removes the temporary file unless it was renamed.
class TemporaryFile {
public:
    TemporaryFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~TemporaryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!kept_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    int Descriptor() const { return fd_; }
    int Close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }
    void Keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    int fd_;
    bool kept_ = false;
};

// A new file beside `target`, named ".<name>.XXXXXX" with six random
// letters, created exclusively with mode 0666 so that the kernel applies the
// process's umask (and a folder's default permissions).
TemporaryFile CreateTemporary(const std::filesystem::path& folder, const std::filesystem::path& target)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kAttempts = 100;
    std::random_device random;
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = "." + target.filename().string() + ".";
        for (int i = 0; i < 6; ++i)
            name += kLetters[letter(random)];
        std::filesystem::path path = folder / name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return TemporaryFile(std::move(path), fd);
        if (errno != EEXIST)
            Fail("Не удалось сохранить файл", target, errno);
    }
    Fail("Не удалось сохранить файл", target, EEXIST);
}

// Flushes the folder's entries, the rename among them, to the disk. A file
// system that cannot flush a folder (EINVAL) has nothing more to do.
void SyncFolder(const std::filesystem::path& folder, const std::filesystem::path& target, const SaveSystemCalls& calls)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        Fail("Файл сохранён, но не удалось открыть его папку, чтобы записать её на диск", target, errno);
    const int synced = calls.fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0 && error != EINVAL)
        Fail("Файл сохранён, но его папку не удалось записать на диск", target, error);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path)
{
    WholeFileRead read = ReadWholeFileOnce(path);
    if (read.error == ENOENT || read.error == ENOTDIR)
        return std::nullopt;
    if (read.error != 0)
        Fail("Не удалось прочитать файл", path, read.error);
    return std::move(read.bytes);
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, const SaveSystemCalls& calls)
{
    const std::filesystem::path target = FollowedLinks(path);
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    std::error_code madeFolder;
    std::filesystem::create_directories(folder, madeFolder);
    if (madeFolder)
        Fail("Не удалось создать папку для файла", target, madeFolder.value());

    // Renaming would replace a file we may not write; it stays as it is.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0)
        Fail("Не удалось сохранить файл", target, errno);

    TemporaryFile temporary = CreateTemporary(folder, target);
    const int fd = temporary.Descriptor();
    struct stat old{};
    if (::stat(target.c_str(), &old) == 0) {
        // Owner and group first: a change of owner clears set-ID bits, which
        // the mode then restores. Without the right to give the owner, the
        // group alone may still be kept; without either, the saver's stay.
        if (calls.fchown(fd, old.st_uid, old.st_gid) != 0) {
            if (errno != EPERM)
                Fail("Не удалось сохранить файл", target, errno);
            if (calls.fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)
                Fail("Не удалось сохранить файл", target, errno);
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            Fail("Не удалось сохранить файл", target, errno);
    }

    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = calls.write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("Не удалось сохранить файл", target, errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (calls.fsync(fd) != 0 || temporary.Close() != 0)
        Fail("Не удалось сохранить файл", target, errno);
    if (calls.rename(temporary.Path().c_str(), target.c_str()) != 0)
        Fail("Не удалось сохранить файл", target, errno);
    temporary.Keep();
    SyncFolder(folder, target, calls);
}

}  // namespace modalsynth
