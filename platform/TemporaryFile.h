#pragma once
// A file for bytes put aside for a while.

#include <cstdio>

namespace kelvo::platform {

// A new file in the user's folder for temporary files (on POSIX systems TMPDIR, else /tmp; on
// Windows the user's TEMP), open for writing and reading as bytes, which the system removes
// once it is closed, also when the process ends however it ends; nothing when none can be made
// there.
std::FILE* OpenTemporaryFile();

} // namespace kelvo::platform
