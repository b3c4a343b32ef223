// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/whole_file_read.h"

#include <fcntl.h>
#if __has_include(<linux/magic.h>)
#include <linux/magic.h>
#else
// Without the kernel's headers (WebAssembly, whose files are in memory): its values.
#define PROC_SUPER_MAGIC 0x9fa0
#define SYSFS_MAGIC 0x62656572
#endif
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace modalsynth {
namespace {

// What the first read asks for beyond the size the file had: room for a file
// that is being written while it is read.
constexpr std::size_t kReadSlack = 64 * 1024;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

private:
    int fd_;
};

ssize_t ReadRetrying(int fd, char* buffer, std::size_t size, bool fromStart)
{
    ssize_t n;
    do
        n = fromStart ? ::pread(fd, buffer, size, 0) : ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

// A regular file: one pread from its start, asking for more than the file
// holds, takes it as the kernel has it at that moment.
WholeFileRead ReadRegular(int fd, std::size_t size)
{
    std::size_t capacity = std::min(size + kReadSlack, kMaxWholeFileSize + 1);
    WholeFileRead read;
    for (;;) {
        read.bytes.resize(capacity);
        const ssize_t n = ReadRetrying(fd, read.bytes.data(), capacity, true);
        if (n < 0)
            return {errno, {}};
        if (static_cast<std::size_t>(n) < capacity) {
            read.bytes.resize(static_cast<std::size_t>(n));
            return read;
        }
        if (capacity > kMaxWholeFileSize)
            return {EFBIG, {}};
        capacity = std::min(2 * capacity, kMaxWholeFileSize + 1);
    }
}

// A pipe, a device or a file the kernel makes up (/proc): read to its end,
// at most one byte past the bound.
WholeFileRead ReadStream(int fd)
{
    WholeFileRead read;
    for (;;) {
        const std::size_t start = read.bytes.size();
        read.bytes.resize(std::min(start + kReadSlack, kMaxWholeFileSize + 1));
        const ssize_t n = ReadRetrying(fd, read.bytes.data() + start, read.bytes.size() - start, false);
        if (n < 0)
            return {errno, {}};  // a folder (EISDIR), or a read error
        read.bytes.resize(start + static_cast<std::size_t>(n));
        if (n == 0)
            return read;
        if (read.bytes.size() > kMaxWholeFileSize)
            return {EFBIG, {}};
    }
}

// Whether the file is one the kernel makes up as it is read (/proc, /sys):
// it reports size 0 and hands out a page or so per read. An ordinary file of
// size 0 may be one being written, which one pread takes as one version.
bool MadeUpWhenRead(int fd)
{
    struct statfs system{};
    if (::fstatfs(fd, &system) != 0)
        return false;
    return system.f_type == PROC_SUPER_MAGIC || system.f_type == SYSFS_MAGIC;
}

}  // namespace

WholeFileRead ReadWholeFileOnce(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {errno, {}};
    const Descriptor closer(fd);
    struct stat info{};
    if (::fstat(fd, &info) != 0)
        return {errno, {}};
    if (!S_ISREG(info.st_mode) || (info.st_size == 0 && MadeUpWhenRead(fd)))
        return ReadStream(fd);
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxWholeFileSize)
        return {EFBIG, {}};
    return ReadRegular(fd, static_cast<std::size_t>(info.st_size));
}

}  // namespace modalsynth
