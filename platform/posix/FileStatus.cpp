/*
 * Each question is answered by a fresh stat, which follows links, so a link counts as what it
 * points to; nothing is kept between calls.
 */
#include "FileStatus.h"

#include <cerrno>

#include <sys/stat.h>

namespace kelvo::platform {

TFileKind KindOf(const TFilePath& path)
{
    struct stat status {};
    if (stat(path.CString(), &status) != 0) {
        // Kept before lstat can overwrite errno. Only ENOENT counts as missing: a folder that may
        // not be searched, for one, gives Unknown.
        const bool missing = errno == ENOENT;
        struct stat link {};
        if (missing && lstat(path.CString(), &link) == 0 && S_ISLNK(link.st_mode))
            return TFileKind::DanglingLink;
        return missing ? TFileKind::Missing : TFileKind::Unknown;
    }
    if (S_ISREG(status.st_mode))
        return TFileKind::Regular;
    return S_ISDIR(status.st_mode) ? TFileKind::Folder : TFileKind::Stream;
}

std::optional<std::uint64_t> SizeOf(const TFilePath& path)
{
    struct stat status {};
    if (stat(path.CString(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return std::uint64_t(status.st_size);
}

std::optional<TFileIdentity> IdentityOf(const TFilePath& path)
{
    struct stat status {};
    if (stat(path.CString(), &status) != 0)
        return std::nullopt;
    // Both numbers are needed, since an inode number is unique only within its device.
    return TFileIdentity{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

} // namespace kelvo::platform
