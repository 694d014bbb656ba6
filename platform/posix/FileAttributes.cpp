#include "FileAttributes.h"

#include <QByteArray>
#include <QList>

#include <cerrno>

#include <sys/xattr.h>
#include <unistd.h>

namespace kelvo::documents {

namespace {

// What is not this process's to keep: not allowed, or not held by the file system.
bool IsRefusal(int error)
{
    return error == EPERM || error == EACCES || error == ENOTSUP;
}

// The value of a list or an attribute, read again if it grows between the size and the read.
template <class Read>
int ReadGrowing(QByteArray& into, Read read)
{
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return errno;
        into.resize(size);
        const ssize_t got = read(into.data(), into.size());
        if (got >= 0) {
            into.resize(got);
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
    QByteArray names;
    if (const int error = ReadGrowing(names, [&](char* to, size_t size) { return llistxattr(path, to, size); }))
        return IsRefusal(error) ? 0 : error;
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value;
        const int readError = ReadGrowing(value, [&](char* to, size_t size) {
            return lgetxattr(path, name.constData(), to, size);
        });
        if (readError == ENODATA)
            continue; // removed meanwhile
        if (readError && IsRefusal(readError))
            continue;
        if (readError)
            return readError;
        if (fsetxattr(fd, name.constData(), value.constData(), value.size(), 0) != 0 && !IsRefusal(errno))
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
    return fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

} // namespace kelvo::documents
