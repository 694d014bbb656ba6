#include "TemporaryFile.h"

namespace kelvo::platform {

// The C library's: on Linux a file without a name (O_TMPFILE), or one removed as soon as it is
// made.
std::FILE* OpenTemporaryFile()
{
    return std::tmpfile();
}

} // namespace kelvo::platform
