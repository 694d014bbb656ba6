// Preloaded into kelvo-convert by its tests: once the program has read 2 MiB, every read
// fails, as a disk that has gone bad does in the middle of a file.

#include <cerrno>
#include <cstddef>

#include <dlfcn.h>
#include <unistd.h>

namespace {

constexpr std::size_t readable = std::size_t{2} << 20;
std::size_t alreadyRead = 0;

} // namespace

extern "C" ssize_t read(int fd, void* into, std::size_t size)
{
    using TRead = ssize_t (*)(int, void*, std::size_t);
    static const auto realRead = reinterpret_cast<TRead>(dlsym(RTLD_NEXT, "read"));
    if (alreadyRead >= readable) {
        errno = EIO;
        return -1;
    }
    const ssize_t got = realRead(fd, into, size);
    if (got > 0)
        alreadyRead += std::size_t(got);
    return got;
}
