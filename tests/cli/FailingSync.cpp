// Preloaded into kelvo-convert by its tests: every flush to the disk fails, as on a disk
// that has gone bad.

#include <cerrno>

extern "C" int fsync(int)
{
    errno = EIO;
    return -1;
}

extern "C" int fdatasync(int)
{
    errno = EIO;
    return -1;
}
