#pragma once
// The two ends of a streamed conversion: an input read in blocks (a file or standard input)
// and an output written as the conversion goes (standard output, or a file that appears
// whole only when committed).

#include "DocumentError.h"
#include "FilePath.h"
#include "SafeFileWriter.h"

#include <memory>
#include <string>
#include <string_view>

namespace kelvo::cli {

class TInputStream {
public:
    // "-" is standard input; a file is opened as the document module opens one (regular
    // files only). Throws JobError.
    explicit TInputStream(const std::string& input);
    ~TInputStream();
    TInputStream(const TInputStream&) = delete;
    TInputStream& operator=(const TInputStream&) = delete;

    // Fills block as far as the input goes (fewer bytes only at its end); throws JobError.
    void Read(std::string& block, std::size_t size);

private:
    std::string name_; // for messages
    int fd_;
    bool owned_;
};

class TOutputStream {
public:
    // "-" is standard output; a file is written through SafeFileWriter (replacing one that
    // exists only when force is set). Throws JobError.
    TOutputStream(const std::string& output, bool force);
    ~TOutputStream();
    TOutputStream(const TOutputStream&) = delete;
    TOutputStream& operator=(const TOutputStream&) = delete;

    void Write(std::string_view bytes);
    // Everything written is there: the file is put in place. Throws JobError.
    void Commit();
    bool IsFile() const { return file_ != nullptr; }

private:
    std::string name_;
    bool force_;
    std::unique_ptr<documents::SafeFileWriter> file_;
};

// Writes all of bytes to standard output; throws JobError with the system's reason.
void WriteStandardOutput(std::string_view bytes);

// Throws the JobError for a failed save of output: EEXIST, without force, says that it exists.
[[noreturn]] void FailToSave(const std::string& output, const documents::DocumentError& error, bool force);

} // namespace kelvo::cli
