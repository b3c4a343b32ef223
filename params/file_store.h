#pragma once

#include "exceptions.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace modalsynth {

// A file that could not be read or written; the message names the file and
// the reason, in Russian.
class FileError : public Exception {
    using Exception::Exception;
};

// The whole content of a file, or nothing when it does not exist.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces the file's content all at once: the bytes go to a temporary file in
// the same folder, are flushed to the disk, and the temporary file is renamed
// over the old one, which keeps its permissions. On any failure the old file
// is left as it was and FileError tells why. Missing folders are created.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace modalsynth
