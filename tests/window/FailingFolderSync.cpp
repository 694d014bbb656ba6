// Preloaded into a window test: flushing a folder fails, as on a disk that drops out right
// after a file was renamed into place; files flush as usual.

#include <cerrno>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int fsync(int fd)
{
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        errno = EIO;
        return -1;
    }
    return int(syscall(SYS_fsync, fd));
}
