// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/exceptions.h"

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace modalsynth {

// A file that could not be read or written; the message names the file and
// the reason, in Russian.
class FileError : public Exception {
    using Exception::Exception;
};

// The whole content of a file, read once (ReadWholeFileOnce), or nothing when
// it does not exist. Throws FileError when it cannot be read or holds more
// than kMaxWholeFileSize bytes.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// The system calls of an atomic save that can fail after the temporary file
// exists, as one value, so that a test can make any of them fail.
struct SaveSystemCalls {
    std::function<ssize_t(int, const void*, std::size_t)> write = ::write;
    std::function<int(int)> fsync = ::fsync;  // of the temporary file, then of the folder
    std::function<int(const char*, const char*)> rename = ::rename;
    std::function<int(int, uid_t, gid_t)> fchown = ::fchown;
};

// Replaces the file's content all at once: the bytes go to a temporary file in
// the same folder (created with mode 0666 less the process's umask), which
// takes the old file's owner, group (where the process may give them) and
// permissions, is flushed to the disk and renamed over the old file; then the
// folder is flushed, so that the rename survives a crash. On a failure before
// the rename the old file is left as it was, no temporary file remains, and
// FileError tells why, naming the file; a failure to flush the folder after
// the rename says so. Missing folders are created. The process's umask is
// never changed.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         const SaveSystemCalls& calls = {});

}  // namespace modalsynth
