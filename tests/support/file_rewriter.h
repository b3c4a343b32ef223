// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace modalsynth::test {

// Rewrites a file over and over on its own thread, cycling through
// `versions`, until the object is destroyed. Atomically (a complete file
// renamed over it) or in place (truncated, then written a line at a time, as
// a careless editor does).
class FileRewriter {
public:
    enum class Way { Rename, TruncateInPlace };

    FileRewriter(std::filesystem::path file, std::vector<std::string> versions, Way way)
        : file_(std::move(file)), versions_(std::move(versions)), way_(way), thread_([this] { Run(); })
    {
    }
    ~FileRewriter()
    {
        stop_ = true;
        thread_.join();
    }
    FileRewriter(const FileRewriter&) = delete;
    FileRewriter& operator=(const FileRewriter&) = delete;

    // How many versions have been written.
    int Written() const { return written_; }

private:
    void Run()
    {
        const std::filesystem::path temporary = file_.string() + ".new";
        while (!stop_) {
            const std::string& bytes = versions_[static_cast<std::size_t>(written_) % versions_.size()];
            if (way_ == Way::Rename) {
                std::ofstream(temporary, std::ios::binary) << bytes;
                std::filesystem::rename(temporary, file_);
            } else {
                const int fd = ::open(file_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
                for (std::size_t start = 0; fd >= 0 && start < bytes.size();) {
                    std::size_t end = bytes.find('\n', start);
                    end = end == std::string::npos ? bytes.size() : end + 1;
                    if (::write(fd, bytes.data() + start, end - start) < 0)
                        break;
                    start = end;
                }
                ::close(fd);
            }
            ++written_;
        }
    }

    std::filesystem::path file_;
    std::vector<std::string> versions_;
    Way way_;
    std::atomic<bool> stop_ = false;
    std::atomic<int> written_ = 0;
    std::thread thread_;
};

}  // namespace modalsynth::test
