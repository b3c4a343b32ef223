// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace modalsynth {

// The largest file read whole: 64 MiB.
inline constexpr std::size_t kMaxWholeFileSize = std::size_t{64} << 20;

// A file's bytes, or why they could not be read: an errno value, EFBIG for a
// file larger than kMaxWholeFileSize.
struct WholeFileRead {
    int error = 0;
    std::string bytes;  // empty unless error is 0
};

// Reads a whole file with one read from its start, so that the bytes are the
// file as it was at one moment; a file that grew past the read's buffer
// meanwhile is read again, whole, with a larger one. A pipe, a device, and a
// file that reports size 0 (those of /proc and /sys, whose reads return a
// part at a time) are read to their end. Never throws for a file that cannot be read.
WholeFileRead ReadWholeFileOnce(const std::filesystem::path& path);

}  // namespace modalsynth
