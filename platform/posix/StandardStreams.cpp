/*
 * Writes bytes to descriptor 1 or 2 and tells whether one of them is a terminal. Text is passed on
 * unchanged as bytes, so both ways of writing share one loop and one kind of error.
 */
#include "StandardStreams.h"

#include "DocumentError.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace kelvo::platform {

namespace {

int DescriptorOf(TStandardStream stream)
{
    return stream == TStandardStream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

} // namespace

void WriteBytes(TStandardStream stream, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(DescriptorOf(stream), bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 30));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets no errno, so EIO stands in for it; trying again instead
        // could loop forever.
        if (written <= 0)
            throw TDocumentError(
                stream == TStandardStream::Output ? "Cannot write standard output" : "Cannot write standard error",
                written < 0 ? errno : EIO);
        bytes.remove_prefix(std::size_t(written));
    }
}

void WriteText(TStandardStream stream, std::string_view utf8)
{
    WriteBytes(stream, utf8);
}

bool IsConsole(TStandardStream stream)
{
    return isatty(DescriptorOf(stream)) == 1;
}

void UseBinaryStandardStreams()
{
} // there is no other mode

} // namespace kelvo::platform
