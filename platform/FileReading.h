#pragma once
// Files opened for reading, always as bytes, and read to their end.

#include "FilePath.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo::platform {

// What OpenForReading opens besides regular files: streams are pipes and character devices,
// which may never end.
enum class TOpenable { RegularFiles, AlsoStreams };

// A file open for reading, or standard input, read from its position on. A file is closed
// when this is destroyed; standard input stays open.
class TInputFile {
public:
    static TInputFile StandardInput();
    TInputFile(TInputFile&& other) noexcept;
    TInputFile& operator=(TInputFile&& other) noexcept;
    ~TInputFile();

    // Reads up to size bytes into into, fewer only at the input's end. Throws
    // TDocumentError("Cannot read <name>") with the system's reason.
    std::size_t Read(char* into, std::size_t size);
    // The bytes from the position to the end, as far as the system knows them (a growing file
    // may hold more); nothing for a stream.
    std::optional<std::uint64_t> SizeLeft() const;
    // Where the next Read reads, in a file that can be read again from an earlier place (a
    // regular file, standard input too when it is one); nothing for a stream.
    std::optional<std::uint64_t> Position() const;
    // Reads on from a place that Position gave. Throws TDocumentError("Cannot read <name>").
    void Seek(std::uint64_t position);

private:
    friend TInputFile OpenForReading(const TFilePath& path, TOpenable openable);
    TInputFile(std::intptr_t handle, bool owned, std::string name);
    void Close() noexcept;

    std::intptr_t FHandle; // the system's: a descriptor, or a HANDLE
    bool FOwned;
    std::string FName; // for messages
};

// Opens the file for reading; another program may still read, write, rename or remove it.
// A pipe asked for is opened waiting for its writer. Throws TDocumentError("Cannot open file
// <path>") with the system's reason.
TInputFile OpenForReading(const TFilePath& path, TOpenable openable = TOpenable::RegularFiles);

// first (bytes read from the file already), then everything from the file's position on. When
// the file knows its size, the bytes are read in one go into a buffer of that size instead of a
// growing one; what lies beyond it, in a file that grows or whose
// size reads as 0, follows. Throws TDocumentError as TInputFile::Read does.
std::string ReadToEnd(TInputFile& file, std::string_view first = {});

} // namespace kelvo::platform
