// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/followed_links.h"

namespace modalsynth {

std::filesystem::path FollowedLinks(std::filesystem::path path)
{
    constexpr int kMaxLinks = 40;  // as the system follows in one path
    std::error_code error;
    for (int i = 0; i < kMaxLinks && std::filesystem::is_symlink(path, error); ++i) {
        const std::filesystem::path link = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path;
}

}  // namespace modalsynth
