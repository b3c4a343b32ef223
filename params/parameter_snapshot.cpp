#include "parameter_snapshot.h"

#include "escaped_text.h"
#include "file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace modalsynth {
namespace {

// What the first read asks for beyond the size the file had: room for a file
// that is being written while it is read.
constexpr std::size_t kReadSlack = 64 * 1024;

[[noreturn]] void TooLarge(const std::filesystem::path& file)
{
    throw FileError("Файл параметров «" + EscapedText(file.string()) + "» больше 64 МиБ: такой файл не читается");
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

ssize_t ReadRetrying(int fd, char* buffer, std::size_t size, off_t offset, bool positioned)
{
    ssize_t n;
    do
        n = positioned ? ::pread(fd, buffer, size, offset) : ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

// A regular file: one pread from its start, asking for more than the file
// holds, takes it as the kernel has it at that moment. Only a file that grew
// past the buffer meanwhile is read again, whole, with a larger one.
std::string ReadRegular(const std::filesystem::path& file, int fd, std::size_t size)
{
    std::size_t capacity = std::min(size + kReadSlack, kMaxParameterFileSize + 1);
    std::string text;
    for (;;) {
        text.resize(capacity);
        const ssize_t n = ReadRetrying(fd, text.data(), capacity, 0, true);
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < capacity) {
            text.resize(static_cast<std::size_t>(n));
            return text;
        }
        if (capacity > kMaxParameterFileSize)
            TooLarge(file);
        capacity = std::min(2 * capacity, kMaxParameterFileSize + 1);
    }
}

// A pipe or a device: read to its end, at most one byte past the bound.
std::string ReadStream(const std::filesystem::path& file, int fd)
{
    std::string text;
    for (;;) {
        const std::size_t start = text.size();
        text.resize(std::min(start + kReadSlack, kMaxParameterFileSize + 1));
        const ssize_t n = ReadRetrying(fd, text.data() + start, text.size() - start, 0, false);
        if (n < 0)
            return {};  // a folder, or a read error: unreadable
        text.resize(start + static_cast<std::size_t>(n));
        if (n == 0)
            return text;
        if (text.size() > kMaxParameterFileSize)
            TooLarge(file);
    }
}

}  // namespace

ParameterSnapshot ReadParameterSnapshot(const std::filesystem::path& file)
{
    ParameterSnapshot snapshot{file, {}};
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return snapshot;
    const Descriptor descriptor(fd);
    struct stat info{};
    if (::fstat(fd, &info) != 0)
        return snapshot;
    if (S_ISREG(info.st_mode)) {
        if (static_cast<std::uintmax_t>(info.st_size) > kMaxParameterFileSize)
            TooLarge(file);
        snapshot.text = ReadRegular(file, fd, static_cast<std::size_t>(info.st_size));
    } else {
        snapshot.text = ReadStream(file, fd);
    }
    return snapshot;
}

}  // namespace modalsynth
