#include "TemporaryFile.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace kelvo::platform {

namespace {

// The user's choice, as sort and mktemp take it; the C library's tmpfile() ignores it.
std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : P_tmpdir;
}

// A file without a name, gone once closed, whatever ends the process.
int OpenUnnamed(const std::string& folder)
{
    return open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
}

// Where the file system has no files without names: one removed as soon as it is made.
int OpenNamedAndRemove(const std::string& folder)
{
    std::string name = folder + "/kelvo-spool-XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        unlink(name.c_str());
    return fd;
}

} // namespace

std::FILE* OpenTemporaryFile()
{
    const std::string folder = TemporaryFolder();
    int fd = OpenUnnamed(folder);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        fd = OpenNamedAndRemove(folder);
    if (fd < 0)
        return nullptr;
    std::FILE* file = fdopen(fd, "w+b");
    if (!file)
        close(fd);
    return file;
}

} // namespace kelvo::platform
