// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/output_file.h"

#include "output/exit_error.h"
#include "params/followed_links.h"
#include "output/removal_on_signal.h"
#include "output/system_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace modalsynth {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr std::size_t kNameKept = 200;  // of the target's name, in the temporary file's name

// A name in the target's folder that no file of this or another process has:
// ".<name>.<pid>-<count>.tmp", tried until the exclusive create succeeds.
std::string TemporaryName(const std::filesystem::path& target)
{
    static unsigned count = 0;
    const std::string name = target.filename().string().substr(0, kNameKept);
    const std::string unique = std::to_string(::getpid()) + "-" + std::to_string(count++);
    return (target.parent_path() / ("." + name + "." + unique + ".tmp")).string();
}

// The path by which a descriptor's file can be linked into a folder.
std::string DescriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path))
{
    if (path_.empty())
        throw ExitError(kExitError, "Не удалось записать «»: пустой путь");
    struct stat existing {};
    if (::stat(path_.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            Fail(EISDIR);
        if (!S_ISREG(existing.st_mode)) {
            // A device or a pipe has nothing to keep: it is written as it comes.
            fd_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd_ < 0)
                Fail(errno);
            return;
        }
        // The file may not be replaced when it may not be written.
        if (::access(path_.c_str(), W_OK) != 0)
            Fail(errno);
    } else if (errno != ENOENT) {
        Fail(errno);
    }
    target_ = FollowedLinks(path_).string();
    // A file without a name, linked in only when complete, leaves nothing
    // behind whatever ends the program, SIGKILL included; where the file
    // system (or a missing /proc) does not allow it, a named temporary file.
    const std::filesystem::path folder = std::filesystem::path(target_).parent_path();
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        unnamed_ = fd_ >= 0;
    }
    for (int attempt = 0; fd_ < 0; ++attempt) {
        const std::string temporary = TemporaryName(target_);
        RemovalOnSignal::Blocked blocked;
        fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            if (errno == EEXIST && attempt < 100)
                continue;
            Fail(errno);
        }
        slot_ = RemovalOnSignal::Add(temporary.c_str());
        if (slot_ < 0) {
            // The destructor does not run when the constructor fails.
            ::close(fd_);
            ::unlink(temporary.c_str());
            Fail(ENAMETOOLONG);
        }
        temporary_ = temporary;
    }
    if (S_ISREG(existing.st_mode)) {
        // The new file is the old one's successor: the same owner and group
        // where the system allows it, and the same mode (after the owner,
        // whose change clears the set-user-ID bits).
        [[maybe_unused]] const int ignored = ::fchown(fd_, existing.st_uid, existing.st_gid);
        ::fchmod(fd_, existing.st_mode & 07777);
    }
    buffer_.reserve(kBufferSize);
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        ::close(fd_);  // an unnamed file goes with it
    if (!temporary_.empty() && !replaced_) {
        RemovalOnSignal::Blocked blocked;
        ::unlink(temporary_.c_str());
        if (slot_ >= 0)
            RemovalOnSignal::Remove(slot_);
    }
}

void OutputFile::Fail(int error) const
{
    throw ExitError(kExitError, "Не удалось записать " + ShownPath(path_) + ": " + SystemReason(error));
}

void OutputFile::Write(std::string_view bytes)
{
    buffer_.append(bytes);
    if (buffer_.size() >= kBufferSize)
        Flush();
}

void OutputFile::Flush()
{
    for (std::size_t done = 0; done < buffer_.size() && error_ == 0;) {
        const ssize_t written = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (written >= 0)
            done += static_cast<std::size_t>(written);
        else if (errno != EINTR)
            error_ = errno;
    }
    buffer_.clear();
}

void OutputFile::Close()
{
    Flush();
    // An unnamed file stays open until it is linked in.
    if (!unnamed_) {
        if (::close(fd_) != 0 && error_ == 0)
            error_ = errno;
        fd_ = -1;
    }
    if (error_ != 0)
        Fail(error_);
}

void OutputFile::LinkUnnamed()
{
    for (int attempt = 0; temporary_.empty(); ++attempt) {
        const std::string temporary = TemporaryName(target_);
        RemovalOnSignal::Blocked blocked;
        if (::linkat(AT_FDCWD, DescriptorPath(fd_).c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST && attempt < 100)
                continue;
            Fail(errno);
        }
        slot_ = RemovalOnSignal::Add(temporary.c_str());
        temporary_ = temporary;
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
        Fail(errno);
}

void OutputFile::Replace()
{
    if (unnamed_)
        LinkUnnamed();
    if (temporary_.empty())
        return;
    RemovalOnSignal::Blocked blocked;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        Fail(errno);
    replaced_ = true;
    if (slot_ >= 0)
        RemovalOnSignal::Remove(slot_);
}

void CommitAll(std::initializer_list<OutputFile*> files)
{
    CommitAll(std::span<OutputFile* const>(files.begin(), files.size()));
}

void CommitAll(std::span<OutputFile* const> files)
{
    for (OutputFile* file : files)
        if (file != nullptr)
            file->Close();
    for (OutputFile* file : files)
        if (file != nullptr)
            file->Replace();
}

}  // namespace modalsynth
