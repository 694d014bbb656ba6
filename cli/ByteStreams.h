#pragma once
// The two ends of a streamed conversion: an input read in blocks (a file or standard input)
// and an output written as the conversion goes (standard output, or a file that appears
// whole only when committed).

#include "DocumentError.h"
#include "FilePath.h"
#include "SafeFileWriter.h"
#include "TextPrimitives.h"

#include <memory>
#include <string>
#include <string_view>

namespace kelvo::cli {

class TInputStream {
public:
    // "-" is standard input; a file is opened as the document module opens one (regular
    // files only). Reads blocks of blockSize. Throws JobError.
    TInputStream(const std::string& input, std::size_t blockSize);
    ~TInputStream();
    TInputStream(const TInputStream&) = delete;
    TInputStream& operator=(const TInputStream&) = delete;

    // The next block, as far as the input goes: shorter only at its end, valid until the next
    // call. Throws JobError.
    std::string_view Read();

private:
    std::string name_; // for messages
    int fd_;
    bool owned_;
    // Page-aligned: the system copies into an aligned buffer several times as fast.
    std::unique_ptr<char, void (*)(void*)> block_;
    std::size_t blockSize_;
};

class TOutputStream {
public:
    // "-" is standard output; a file is written through SafeFileWriter (replacing one that
    // exists only when force is set). Throws JobError.
    TOutputStream(const std::string& output, bool force);
    ~TOutputStream();
    TOutputStream(const TOutputStream&) = delete;
    TOutputStream& operator=(const TOutputStream&) = delete;

    // What is still to be written: append to it, then call WriteReady.
    ByteString& Pending() { return pending_; }
    // Writes what is pending once there is flushSize of it: whole pages from a page boundary
    // of memory to one of the file, which the system copies several times as fast as bytes
    // at other places; the rest stays pending. Throws JobError.
    void WriteReady(std::size_t flushSize);
    // Writes what is pending; a file is then put in place. Throws JobError.
    void Commit();
    bool IsFile() const { return file_ != nullptr; }

private:
    void Write(std::string_view bytes);
    std::string_view PendingBytes() const { return std::string_view(pending_).substr(lead_); }
    void AlignPending();

    std::string name_;
    bool force_;
    std::unique_ptr<documents::SafeFileWriter> file_;
    ByteString pending_; // the first lead_ bytes are not part of it: they put the rest on a page boundary
    std::size_t lead_ = 0;
};

// Writes all of bytes to standard output; throws JobError with the system's reason.
void WriteStandardOutput(std::string_view bytes);

// Throws the JobError for a failed save of output: EEXIST, without force, says that it exists.
[[noreturn]] void FailToSave(const std::string& output, const documents::DocumentError& error, bool force);

} // namespace kelvo::cli
