/*
 * Reads a regular file or a stream through a descriptor, with the system's own file offset as the
 * position: Read advances it, Seek sets it, and SizeLeft and Position ask for it. OpenForReading
 * checks what it has opened before handing over a descriptor that the object owns, while standard
 * input is only borrowed. Failures to open, read or seek are thrown with the errno value.
 */
#include "DocumentError.h"
#include "FileReading.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo::platform {

TInputFile TInputFile::StandardInput()
{
    return TInputFile(STDIN_FILENO, false, "standard input");
}

void TInputFile::Close() noexcept
{
    // Clearing FOwned keeps a second call from closing a descriptor number that has since been
    // given to another file.
    if (FOwned)
        close(int(FHandle));
    FOwned = false;
}

std::size_t TInputFile::Read(char* into, std::size_t size)
{
    std::size_t filled = 0;
    // A pipe or terminal may give less than asked, so reads are repeated: with size 10, reads of 6
    // and 4 fill the buffer. A result below size means the input has ended.
    while (filled < size) {
        const ssize_t got = read(int(FHandle), into + filled, size - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw TDocumentError("Cannot read " + FName, errno);
        if (got == 0)
            break;
        filled += std::size_t(got);
    }
    return filled;
}

std::optional<std::uint64_t> TInputFile::SizeLeft() const
{
    struct stat status {};
    if (fstat(int(FHandle), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const off_t position = lseek(int(FHandle), 0, SEEK_CUR);
    // Past the end, after a Seek or when the file has shrunk, the difference would be negative and
    // turn into a huge unsigned number.
    if (position < 0 || position > status.st_size)
        return std::uint64_t{0};
    return std::uint64_t(status.st_size - position);
}

std::optional<std::uint64_t> TInputFile::Position() const
{
    struct stat status {};
    if (fstat(int(FHandle), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const off_t position = lseek(int(FHandle), 0, SEEK_CUR);
    return position >= 0 ? std::optional<std::uint64_t>(position) : std::nullopt;
}

void TInputFile::Seek(std::uint64_t position)
{
    if (lseek(int(FHandle), off_t(position), SEEK_SET) < 0)
        throw TDocumentError("Cannot read " + FName, errno);
}

TInputFile OpenForReading(const TFilePath& path, TOpenable openable)
{
    const std::string cannotOpen = "Cannot open file " + path.ForMessages();
    const bool streams = openable == TOpenable::AlsoStreams;
    // Not blocking unless streams are read, so that a pipe is refused below instead of waiting
    // for a writer.
    const int fd = open(path.CString(), O_RDONLY | O_CLOEXEC | (streams ? 0 : O_NONBLOCK));
    if (fd < 0)
        throw TDocumentError(cannotOpen, errno);
    struct stat status {};
    // A folder opens for reading without an error, so its EISDIR is supplied here.
    const int code = fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    const bool stream = S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode);
    if (code != 0 || !(S_ISREG(status.st_mode) || (streams && stream))) {
        close(fd);
        if (code != 0)
            throw TDocumentError(cannotOpen, code);
        throw TDocumentError(cannotOpen, "not a regular file");
    }
    return TInputFile(fd, true, path.ForMessages());
}

} // namespace kelvo::platform
