#pragma once
// The names by which a command line may give the process's own output streams as files,
// and writing to any of those streams.

#include "FilePath.h"

#include <optional>
#include <string_view>

namespace kelvo::platform {

// The stream that a name stands for where it is one of the process's own: /dev/stdout (1),
// /dev/stderr (2), /dev/fd/N and /proc/self/fd/N on POSIX systems. Writing to the stream
// itself appends where the shell opened it for appending, where a file opened by that name
// would be replaced. Nothing for any other name.
std::optional<int> StreamNamed(const TFilePath& path);

// Whether the name is the null device (/dev/null; NUL on Windows), which takes every byte and
// keeps none.
bool IsNullDevice(const TFilePath& path);

// Writes all of bytes as they are to the process's stream number: 1 is standard output, 2
// standard error (as WriteBytes writes them), others a descriptor that the process was
// started with (3>>log). Throws TDocumentError with the system's reason.
void WriteToStream(int number, std::string_view bytes);

} // namespace kelvo::platform
