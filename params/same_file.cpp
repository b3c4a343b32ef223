// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/same_file.h"

#include "params/followed_links.h"

#include <sys/stat.h>

namespace modalsynth {

// Decides whether two paths name one file by comparing their resolved paths and, failing that,
// their inodes.
bool FileIdentity::SameFileAs(const FileIdentity& other) const
{
    if (device && other.device)
        return false;
    // The check that `inode` is set matters: two empty optionals compare equal, so two different
    // missing files would otherwise match.
    return resolved == other.resolved || (inode && inode == other.inode);
}

FileIdentity IdentityOf(const std::filesystem::path& path)
{
    FileIdentity identity;
    std::error_code error;
    const std::filesystem::path followed = FollowedLinks(path);
    identity.resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(followed, error), error);
    // A failed resolution returns an empty path, and two of those would compare equal.
    if (error)
        identity.resolved = followed.lexically_normal();
    struct stat status {};
    // When stat fails, as for an output not yet created, only the path is compared.
    if (::stat(path.c_str(), &status) == 0) {
        identity.inode = std::pair(status.st_dev, status.st_ino);
        identity.device = S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode);
    }
    return identity;
}

bool SameFile(const std::filesystem::path& output, const std::filesystem::path& input)
{
    return IdentityOf(output).SameFileAs(IdentityOf(input));
}

}  // namespace modalsynth
