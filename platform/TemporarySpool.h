#pragma once
// Bytes put aside while a stream is read on, to be read back in order once it is known what to
// do with them.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace kelvo::platform {

// In a temporary file that the system removes once it is closed, when the process ends too,
// so that nothing is left behind; in memory when no such file can be had or written (a full
// disk), as much of the bytes as did not go into it.
class TTemporarySpool {
public:
    TTemporarySpool();

    // Puts the bytes aside, after those before. Throws std::bad_alloc.
    void Write(std::string_view bytes);
    // Reads the bytes put aside, from the first on, into into: fewer than size only at their
    // end. Nothing is written after the first Read. Throws TDocumentError("Cannot read back the
    // bytes put aside").
    std::size_t Read(char* into, std::size_t size);

private:
    struct TClose {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, TClose> FFile; // none when none could be made
    bool FFileFull = false;                   // the rest goes into memory
    std::string FHeld;                        // what follows the file's bytes
    std::size_t FHeldRead = 0;
    bool FReading = false;
};

} // namespace kelvo::platform
