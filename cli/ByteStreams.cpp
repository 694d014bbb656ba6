#include "ByteStreams.h"

#include "JobError.h"
#include "StreamNames.h"

#include <cerrno>
#include <new>

namespace kelvo::cli {

namespace {

constexpr std::align_val_t pageAlignment{4096};

platform::TInputFile OpenInput(const std::string& input)
{
    if (input == "-")
        return platform::TInputFile::StandardInput();
    try {
        return platform::OpenForReading(platform::TFilePath(input), platform::TOpenable::AlsoStreams);
    } catch (const platform::TDocumentError& error) {
        FailJob(input, "cannot open: " + error.Reason());
    }
}

} // namespace

TInputStream::TInputStream(const std::string& input, std::size_t blockSize)
    : name_(input == "-" ? "standard input" : input), input_(OpenInput(input)),
      block_(static_cast<char*>(::operator new(blockSize, pageAlignment))), blockSize_(blockSize)
{
}

void TInputStream::TAlignedDelete::operator()(char* bytes) const
{
    ::operator delete(bytes, pageAlignment);
}

TInputStream::~TInputStream() = default;

std::string_view TInputStream::Read()
{
    filled_ = ReadInto(block_.get(), blockSize_);
    return {block_.get(), filled_};
}

std::size_t TInputStream::ReadInto(char* into, std::size_t size)
{
    try {
        return input_.Read(into, size);
    } catch (const platform::TDocumentError& error) {
        FailJob(name_, "cannot read: " + error.Reason());
    }
}

// The rest in one go when it is a regular file, whose size is known.
std::string TInputStream::LastBlockAndRest()
{
    try {
        return platform::ReadToEnd(input_, {block_.get(), filled_});
    } catch (const platform::TDocumentError& error) {
        FailJob(name_, "cannot read: " + error.Reason());
    }
}

bool IsStreamOutput(const std::string& output)
{
    const platform::TFilePath path(output);
    return output == "-" || platform::StreamNamed(path) || platform::IsNullDevice(path);
}

TOutputStream::TOutputStream(const std::string& output, bool force)
    : name_(output == "-" ? "standard output" : output), force_(force)
{
    const platform::TFilePath path(output);
    stream_ = output == "-" ? 1 : platform::StreamNamed(path);
    if (stream_ || platform::IsNullDevice(path))
        return;
    try {
        file_ = std::make_unique<platform::TSafeFileWriter>(
            path, force ? platform::TExistingTarget::Replace : platform::TExistingTarget::Refuse);
    } catch (const platform::TDocumentError& error) {
        FailToSave(output, error, force);
    }
}

TOutputStream::~TOutputStream() = default;

void TOutputStream::Write(std::string_view bytes)
{
    try {
        if (stream_)
            platform::WriteToStream(*stream_, bytes);
        else if (file_)
            file_->Write(bytes);
    } catch (const platform::TDocumentError& error) {
        if (stream_)
            FailJob(name_, error.Reason());
        FailToSave(name_, error, force_);
    }
}

void TOutputStream::Flush()
{
    try {
        if (file_)
            file_->Flush();
    } catch (const platform::TDocumentError& error) {
        FailToSave(name_, error, force_);
    }
}

void TOutputStream::Commit(platform::TFolderFlush folder)
{
    if (!file_)
        return;
    try {
        file_->Commit(folder);
    } catch (const platform::TDocumentError& error) {
        FailToSave(name_, error, force_); // EEXIST: it appeared while the input was converted
    }
}

void FailExisting(const std::string& output)
{
    FailJob(output, "exists; use --force to replace it");
}

void FailToSave(const std::string& output, const platform::TDocumentError& error, bool force)
{
    if (error.Code() == EEXIST && !force)
        FailExisting(output);
    if (dynamic_cast<const platform::TFolderFlushError*>(&error))
        FailJob(output, "warning: saved, but the folder's entry for it may not be on the disk yet: " + error.Reason());
    FailJob(output, "cannot save: " + error.Reason());
}

} // namespace kelvo::cli
