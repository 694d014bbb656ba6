#include "LockedTemporary.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo::platform {

namespace {

constexpr std::string_view Prefix = ".kelvo-";
constexpr std::size_t Digits = 8;

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether name in the folder is still the file open as fd.
bool StillNamed(int folderFd, const char* name, int fd)
{
    struct stat open {
    }, named{};
    return fstat(fd, &open) == 0 && fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(open, named);
}

void RemoveIfAbandoned(int folderFd, const char* name)
{
    // Neither a link followed nor a FIFO waited on: only a regular file of that name is ours.
    const int fd = openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat file {};
    if (fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0
        && StillNamed(folderFd, name, fd))
        unlinkat(folderFd, name, 0);
    close(fd);
}

// Every temporary in the folder whose lock is free.
void RemoveAll(int folderFd)
{
    const int listed = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR* folder = fdopendir(listed);
    if (!folder) {
        close(listed);
        return;
    }
    while (const dirent* entry = readdir(folder))
        if (IsTemporaryName(entry->d_name))
            RemoveIfAbandoned(folderFd, entry->d_name);
    closedir(folder);
}

std::mutex CleanedMutex;
std::set<TFolderKey> Cleaned; // the folders cleaned by this process

} // namespace

void MakeTemporaryName(char (&name)[TemporaryNameSize])
{
    thread_local std::mt19937 random{std::random_device{}()};
    std::snprintf(name, sizeof name, ".kelvo-%08x", unsigned(random()));
}

bool IsTemporaryName(std::string_view name)
{
    if (!name.starts_with(Prefix))
        return false;
    name.remove_prefix(Prefix.size());
    if (name.size() == Digits + 1 && name.back() == ':')
        name.remove_suffix(1);
    if (name.size() != Digits)
        return false;
    for (const char c : name)
        if (!IsHexDigit(c))
            return false;
    return true;
}

void LockTemporary(int fd)
{
    flock(fd, LOCK_EX | LOCK_NB);
}

int CreateLockedTemporary(int folderFd, const char* name, int flags)
{
    const int fd = openat(folderFd, name, flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        return -errno;
    // Between the creation and the lock, a save cleaning the folder may have taken it for
    // abandoned: then its lock is held, or the name is gone or another file's already. A
    // file system without locks leaves it unlocked, and never taken for abandoned either.
    const bool heldByAnother = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!heldByAnother && StillNamed(folderFd, name, fd))
        return fd;
    close(fd);
    return -EEXIST;
}

TFolderKey RemoveAbandonedTemporaries(int folderFd, const std::string& path)
{
    struct stat status {};
    if (fstat(folderFd, &status) != 0)
        return {};
    TFolderKey key{status.st_dev, status.st_ino, path};
    {
        const std::lock_guard lock(CleanedMutex);
        if (!Cleaned.insert(key).second)
            return key;
    }
    RemoveAll(folderFd);
    return key;
}

void ForgetCleaned(const TFolderKey& folder)
{
    const std::lock_guard lock(CleanedMutex);
    Cleaned.erase(folder);
}

} // namespace kelvo::platform
