// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <utility>

namespace modalsynth {

// What makes two paths the same file: the same path after following links
// and "..", or the same inode (a hard link). Devices (/dev/null) are never
// the same file as anything, since writing them replaces nothing.
struct FileIdentity {
    std::filesystem::path resolved;  // absolute, links and ".." resolved as far as the file exists
    std::optional<std::pair<dev_t, ino_t>> inode;
    bool device = false;

    bool SameFileAs(const FileIdentity& other) const;
};

FileIdentity IdentityOf(const std::filesystem::path& path);

// Whether writing `output` would replace `input`.
bool SameFile(const std::filesystem::path& output, const std::filesystem::path& input);

}  // namespace modalsynth
