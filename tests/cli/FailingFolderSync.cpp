// Preloaded into kelvo-convert by its tests: flushing a folder fails, as on a disk that goes
// bad just after a file was renamed into place; flushing files works.

#include <cerrno>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

bool IsFolder(int fd)
{
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

template <class TSync>
int Flush(const char* name, int fd)
{
    static const auto real = reinterpret_cast<TSync>(dlsym(RTLD_NEXT, name));
    if (IsFolder(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

} // namespace

extern "C" int fsync(int fd)
{
    return Flush<int (*)(int)>("fsync", fd);
}

extern "C" int fdatasync(int fd)
{
    return Flush<int (*)(int)>("fdatasync", fd);
}
