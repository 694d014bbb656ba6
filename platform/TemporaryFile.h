#pragma once
// A file for bytes put aside for a while.

#include <cstdio>

namespace kelvo::platform {

// A new file in the system's folder for temporary files, open for writing and reading as bytes,
// which the system removes once it is closed, also when the process ends however it ends;
// nothing when none can be made.
std::FILE* OpenTemporaryFile();

} // namespace kelvo::platform
