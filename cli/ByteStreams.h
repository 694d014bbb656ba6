#pragma once
// The two ends of a streamed conversion: an input read in blocks (a file or standard input)
// and an output written as the conversion goes (standard output, or a file that appears
// whole only when committed).

#include "DocumentError.h"
#include "FilePath.h"
#include "SafeFileWriter.h"
#include "TextPrimitives.h"

#include <QByteArray>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace kelvo::cli {

class TInputStream {
public:
    // "-" is standard input; a file is opened as the document module opens one, and a pipe or
    // a character device is read as standard input is. Reads blocks of blockSize. Throws
    // JobError.
    TInputStream(const std::string& input, std::size_t blockSize);
    ~TInputStream();
    TInputStream(const TInputStream&) = delete;
    TInputStream& operator=(const TInputStream&) = delete;

    // The next block, as far as the input goes: shorter only at its end, valid until the next
    // call. Throws JobError.
    std::string_view Read();
    // The block read last and everything after it, for an input read whole. Throws JobError.
    QByteArray LastBlockAndRest();

private:
    std::string name_; // for messages
    int fd_;
    bool owned_;
    // Page-aligned: the system copies into an aligned buffer several times as fast.
    std::unique_ptr<char, void (*)(void*)> block_;
    std::size_t blockSize_;
    std::size_t filled_ = 0; // of the block
};

// Writes one piece at a time on a thread of its own, so that the conversion goes on meanwhile.
class TWriterThread {
public:
    explicit TWriterThread(std::function<void(std::string_view)> write);
    ~TWriterThread(); // lets the piece being written finish
    TWriterThread(const TWriterThread&) = delete;
    TWriterThread& operator=(const TWriterThread&) = delete;

    // Starts writing bytes, which must stay as they are until the next Wait. Call Wait first.
    void Start(std::string_view bytes);
    // Until the piece being written is written; throws what writing it threw.
    void Wait();

private:
    void Run();

    std::function<void(std::string_view)> write_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string_view piece_;
    bool busy_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_; // last: it starts once everything else is there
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
    // Once there is flushSize pending, starts writing it on the writer thread: whole pages from
    // a page boundary of memory to one of the file, which the system copies several times as
    // fast as bytes at other places; the rest stays pending. Throws JobError (also for the
    // piece written before).
    void WriteReady(std::size_t flushSize);
    // Writes what is pending; a file is then put in place. Throws JobError.
    void Commit();
    bool IsFile() const { return file_ != nullptr; }

private:
    void Write(std::string_view bytes);
    std::string_view PendingBytes() const { return std::string_view(pending_).substr(lead_); }
    // pending_ holds keep alone, placed on a page boundary.
    void RestartPending(std::string_view keep);

    std::string name_;
    bool force_;
    std::unique_ptr<documents::SafeFileWriter> file_;
    ByteString pending_; // the first lead_ bytes are not part of it: they put the rest on a page boundary
    std::size_t lead_ = 0;
    ByteString written_; // what the writer thread writes from; the buffers change places
    TWriterThread writer_; // after what it writes from and to, so that it ends first
};

// Writes all of bytes to standard output; throws JobError with the system's reason.
void WriteStandardOutput(std::string_view bytes);

// Throws the JobError saying that output exists and is not replaced without force.
[[noreturn]] void FailExisting(const std::string& output);

// Throws the JobError for a failed save of output: EEXIST, without force, says that it exists.
[[noreturn]] void FailToSave(const std::string& output, const documents::DocumentError& error, bool force);

} // namespace kelvo::cli
