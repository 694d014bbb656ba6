/*
 * Recognises paths that name a descriptor or the null device, and writes to a descriptor by its
 * number. Paths are compared as text, so a link to /dev/null is not recognised.
 */
#include "StreamNames.h"

#include "DocumentError.h"
#include "StandardStreams.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>

#include <unistd.h>

namespace kelvo::platform {

namespace {

// The number after prefix, when name is prefix and a number and nothing else.
std::optional<int> NumberAfter(std::string_view name, std::string_view prefix)
{
    if (!name.starts_with(prefix))
        return std::nullopt;
    name.remove_prefix(prefix.size());
    int number = -1;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    // For "/dev/fd/3" the rest is "3", which gives 3. "3x" stops before the end, "-1" is negative
    // and a number too large for int sets error, so none of these names a stream.
    if (name.empty() || error != std::errc() || end != name.data() + name.size() || number < 0)
        return std::nullopt;
    return number;
}

} // namespace

std::optional<int> StreamNamed(const TFilePath& path)
{
    const std::string_view name = path.Bytes();
    if (name == "/dev/stdout")
        return 1;
    if (name == "/dev/stderr")
        return 2;
    if (const std::optional<int> number = NumberAfter(name, "/dev/fd/"))
        return number;
    return NumberAfter(name, "/proc/self/fd/");
}

bool IsNullDevice(const TFilePath& path)
{
    return path.Bytes() == "/dev/null";
}

void WriteToStream(int number, std::string_view bytes)
{
    // The standard streams go through WriteBytes, whose errors name them in words rather than by
    // number.
    if (number == 1 || number == 2)
        return WriteBytes(number == 1 ? TStandardStream::Output : TStandardStream::Error, bytes);
    while (!bytes.empty()) {
        const ssize_t written = write(number, bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 30));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw TDocumentError("Cannot write stream " + std::to_string(number), written < 0 ? errno : EIO);
        // A write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(std::size_t(written));
    }
}

} // namespace kelvo::platform
