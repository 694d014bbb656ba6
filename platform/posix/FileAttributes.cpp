#include "FileAttributes.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <sys/xattr.h>
#include <unistd.h>

namespace kelvo::platform {

namespace {

// What is not this process's to keep: not allowed, or not held by the file system.
bool IsRefusal(int error)
{
    return error == EPERM || error == EACCES || error == ENOTSUP;
}

// The value of a list or an attribute, read again if it grows between the size and the read.
template <class Read>
int ReadGrowing(std::string& into, Read read)
{
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return errno;
        into.resize(std::size_t(size));
        const ssize_t got = read(into.data(), into.size());
        if (got >= 0) {
            into.resize(std::size_t(got));
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
}

void CopyOwner(const struct stat& old, int fd)
{
    // Without the right to give the file away, the group may still be one of ours.
    if (fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)fchown(fd, uid_t(-1), old.st_gid);
}

int CopyExtendedAttributes(const char* path, int fd)
{
    std::string names;
    if (const int error = ReadGrowing(names, [&](char* to, size_t size) { return llistxattr(path, to, size); }))
        return IsRefusal(error) ? 0 : error;
    // The names, each ended by a NUL.
    for (std::size_t start = 0, end = 0; start < names.size(); start = end + 1) {
        end = std::min(names.find('\0', start), names.size());
        const std::string name = names.substr(start, end - start);
        if (name.empty())
            continue;
        std::string value;
        const int readError
            = ReadGrowing(value, [&](char* to, size_t size) { return lgetxattr(path, name.c_str(), to, size); });
        if (readError == ENODATA)
            continue; // removed meanwhile
        if (readError && IsRefusal(readError))
            continue;
        if (readError)
            return readError;
        if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0 && !IsRefusal(errno))
            return errno;
    }
    return 0;
}

} // namespace

int CopyAttributes(const char* path, const struct stat& old, int fd)
{
    CopyOwner(old, fd);
    if (const int error = CopyExtendedAttributes(path, fd))
        return error;
    return SetMode(fd, old.st_mode & 07777);
}

int SetMode(int fd, mode_t mode)
{
    if (fchmod(fd, mode) == 0)
        return 0;
    // FAT and exFAT keep no modes: their drivers refuse (EPERM), some not even knowing the
    // call (ENOSYS), and the file has what the mount gives every file.
    return errno == EPERM || errno == ENOSYS || errno == ENOTSUP ? 0 : errno;
}

} // namespace kelvo::platform
