#include "FileStatus.h"

#include <cerrno>

#include <sys/stat.h>

namespace kelvo::platform {

FileKind KindOf(const FilePath& path)
{
    struct stat status {};
    if (stat(path.CString(), &status) != 0) {
        const bool missing = errno == ENOENT;
        struct stat link {};
        if (missing && lstat(path.CString(), &link) == 0 && S_ISLNK(link.st_mode))
            return FileKind::DanglingLink;
        return missing ? FileKind::Missing : FileKind::Unknown;
    }
    if (S_ISREG(status.st_mode))
        return FileKind::Regular;
    return S_ISDIR(status.st_mode) ? FileKind::Folder : FileKind::Stream;
}

std::optional<std::uint64_t> SizeOf(const FilePath& path)
{
    struct stat status {};
    if (stat(path.CString(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return std::uint64_t(status.st_size);
}

} // namespace kelvo::platform
