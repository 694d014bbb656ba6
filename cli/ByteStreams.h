#pragma once
// The two ends of a streamed conversion: an input read in blocks (a file or standard input)
// and an output written as the conversion goes (one of the process's streams, or a file that
// appears whole only when committed).

#include "DocumentError.h"
#include "FileReading.h"
#include "SafeFileWriter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo::cli {

class TInputStream {
public:
    // "-" is standard input; a file is opened as the document module opens one, and a pipe or
    // a character device is read as standard input is. Reads blocks of blockSize. Throws
    // TJobError.
    TInputStream(const std::string& input, std::size_t blockSize);
    ~TInputStream();
    TInputStream(const TInputStream&) = delete;
    TInputStream& operator=(const TInputStream&) = delete;

    // The next block, as far as the input goes: shorter only at its end, valid until the next
    // call. Throws TJobError.
    std::string_view Read();
    // Reads size bytes into into, fewer only at the input's end. Throws TJobError.
    std::size_t ReadInto(char* into, std::size_t size);
    // Whether the last Read found the input's end: it gave less than a block.
    bool Ended() const { return FFilled < FBlockSize; }
    // The block read last and everything after it, for an input read whole. Throws TJobError.
    std::string LastBlockAndRest();
    // Whether the input can be read again from its start (a regular file, standard input too
    // when it is one), and doing so. Throws TJobError.
    bool Rewinds() const { return FStart.has_value(); }
    void Rewind();

private:
    std::string FName; // for messages
    platform::TInputFile FInput;
    std::optional<std::uint64_t> FStart; // where the input began, when it can be read again
    // Page-aligned: the system copies into an aligned buffer several times as fast.
    struct TAlignedDelete {
        void operator()(char* bytes) const;
    };
    std::unique_ptr<char, TAlignedDelete> FBlock;
    std::size_t FBlockSize;
    std::size_t FFilled = 0; // of the block
};

// Whether an output name is a stream written as it comes rather than a file saved whole: "-"
// (standard output), a name of one of the process's own streams (/dev/stdout, /dev/fd/3), or
// the null device, which is written nothing.
bool IsStreamOutput(const std::string& output);

class TOutputStream {
public:
    // A stream output (IsStreamOutput) is written as it comes; a file through TSafeFileWriter
    // (replacing one that exists only when force is set). Throws TJobError.
    TOutputStream(const std::string& output, bool force);
    ~TOutputStream();
    TOutputStream(const TOutputStream&) = delete;
    TOutputStream& operator=(const TOutputStream&) = delete;

    // Writes all of bytes. Throws TJobError.
    void Write(std::string_view bytes);
    // A file's content made durable (TSafeFileWriter::Flush), from any thread. Throws TJobError.
    void Flush();
    // A file is put in place. Throws TJobError.
    void Commit(platform::TFolderFlush folder = platform::TFolderFlush::Now);
    // The folder a file goes into, for FlushFolder after Commit(TFolderFlush::Later).
    platform::TFilePath Folder() const { return FFile->Folder(); }
    bool IsFile() const { return FFile != nullptr; }

private:
    std::string FName;
    bool FForce;
    std::optional<int> FStream; // the process's stream written to; neither it nor a file: the null device
    std::unique_ptr<platform::TSafeFileWriter> FFile;
};

// Throws the TJobError saying that output exists and is not replaced without force.
[[noreturn]] void FailExisting(const std::string& output);

// Throws the TJobError for a failed save of output: EEXIST, without force, says that it
// exists; a folder not flushed after the rename, that the file is saved all the same.
[[noreturn]] void FailToSave(const std::string& output, const platform::TDocumentError& error, bool force);

} // namespace kelvo::cli
