#include "TemporarySpool.h"

#include "DocumentError.h"
#include "TemporaryFile.h"

#include <algorithm>
#include <cerrno>

namespace kelvo::platform {

namespace {

const char* const CannotRead = "Cannot read back the bytes put aside";

// Unbuffered: the bytes go in and out in blocks, and what fwrite says it wrote is in the file,
// not waiting for a flush that may fail.
std::FILE* TemporaryFile()
{
    std::FILE* file = OpenTemporaryFile();
    if (file)
        std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

} // namespace

TTemporarySpool::TTemporarySpool() : FFile(TemporaryFile())
{
}

void TTemporarySpool::Write(std::string_view bytes)
{
    if (FFile && !FFileFull) {
        const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), FFile.get());
        if (written == bytes.size())
            return;
        FFileFull = true;
        std::clearerr(FFile.get()); // what it holds can still be read back
        bytes.remove_prefix(written);
    }
    FHeld.append(bytes);
}

std::size_t TTemporarySpool::Read(char* into, std::size_t size)
{
    std::size_t got = 0;
    if (FFile) {
        if (!FReading && std::fseek(FFile.get(), 0, SEEK_SET) != 0)
            throw TDocumentError(CannotRead, errno);
        FReading = true;
        got = std::fread(into, 1, size, FFile.get());
        if (got < size && std::ferror(FFile.get()))
            throw TDocumentError(CannotRead, errno);
    }
    FReading = true;
    const std::size_t fromMemory = std::min(size - got, FHeld.size() - FHeldRead);
    std::copy_n(FHeld.data() + FHeldRead, fromMemory, into + got);
    FHeldRead += fromMemory;
    return got + fromMemory;
}

} // namespace kelvo::platform
