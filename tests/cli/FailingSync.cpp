// Preloaded into kelvo-convert by its tests: every flush to the disk fails, as on a disk
// that has gone bad, the early ones started while writing among them.

#include <cerrno>

#include <fcntl.h>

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

extern "C" int sync_file_range(int, off_t, off_t, unsigned int)
{
    errno = EIO;
    return -1;
}
