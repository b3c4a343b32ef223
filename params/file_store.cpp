#include "file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace modalsynth {
namespace {

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int error)
{
    throw FileError(std::string(what) + " «" + path.string() + "»: " + std::strerror(error));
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

// The file a path names through its links (also one that does not exist yet),
// so that a save replaces the file, not the link.
std::filesystem::path FollowLinks(std::filesystem::path path)
{
    constexpr int kMaxLinks = 40;  // as the system allows in one path
    std::error_code error;
    for (int i = 0; i < kMaxLinks && std::filesystem::is_symlink(path, error); ++i) {
        const std::filesystem::path link = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    if (status.type() != std::filesystem::file_type::regular)
        Fail("Не удалось прочитать файл", path, error ? error.value() : EISDIR);
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail("Не удалось прочитать файл", path, errno != 0 ? errno : EIO);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        Fail("Не удалось прочитать файл", path, errno != 0 ? errno : EIO);
    return content;
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    const std::filesystem::path target = FollowLinks(path);
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    std::error_code madeFolder;
    std::filesystem::create_directories(folder, madeFolder);
    if (madeFolder)
        Fail("Не удалось создать папку для файла", target, madeFolder.value());

    // Renaming would replace a file we may not write; it stays as it is.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0)
        Fail("Не удалось сохранить файл", target, errno);

    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        Fail("Не удалось сохранить файл", target, errno);
    TemporaryFile temporary(pattern, fd);

    struct stat old{};
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        Fail("Не удалось сохранить файл", target, errno);

    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("Не удалось сохранить файл", target, errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || temporary.Close() != 0)
        Fail("Не удалось сохранить файл", target, errno);
    if (::rename(pattern.c_str(), target.c_str()) != 0)
        Fail("Не удалось сохранить файл", target, errno);
    temporary.Keep();
}

}  // namespace modalsynth
