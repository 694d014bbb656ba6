/*
 * Gives a conversion its input and output as byte streams, with "-" standing for the standard
 * ones, and turns each platform error into a job failure that carries the file's name. Input is
 * read in blocks into one reused buffer. Output goes straight to a stream, into a safe file writer
 * that Commit completes, or nowhere for the null device.
 */
#include "ByteStreams.h"

#include "JobError.h"
#include "StreamNames.h"

#include <cerrno>
#include <new>

namespace kelvo::cli {

namespace {

constexpr std::align_val_t PageAlignment{4096};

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

// The start position is taken before the first read, so Rewind returns to where the input stood
// when it was opened, which need not be 0.
TInputStream::TInputStream(const std::string& input, std::size_t blockSize)
    : FName(input == "-" ? "standard input" : input), FInput(OpenInput(input)), FStart(FInput.Position()),
      FBlock(static_cast<char*>(::operator new(blockSize, PageAlignment))), FBlockSize(blockSize)
{
}

// Memory from the aligned operator new must be released with the same alignment, so a plain delete
// would not do.
void TInputStream::TAlignedDelete::operator()(char* bytes) const
{
    ::operator delete(bytes, PageAlignment);
}

TInputStream::~TInputStream() = default;

// The view points into FBlock, so the next call overwrites it.
std::string_view TInputStream::Read()
{
    FFilled = ReadInto(FBlock.get(), FBlockSize);
    return {FBlock.get(), FFilled};
}

// Leaves FFilled alone: bytes read into a caller's buffer are not part of what LastBlockAndRest
// returns.
std::size_t TInputStream::ReadInto(char* into, std::size_t size)
{
    try {
        return FInput.Read(into, size);
    } catch (const platform::TDocumentError& error) {
        FailJob(FName, "cannot read: " + error.Reason());
    }
}

// The rest in one go when it is a regular file, whose size is known.
std::string TInputStream::LastBlockAndRest()
{
    // If the last Read gave 10 bytes, those 10 are passed on as the beginning of the text.
    try {
        return platform::ReadToEnd(FInput, {FBlock.get(), FFilled});
    } catch (const platform::TDocumentError& error) {
        FailJob(FName, "cannot read: " + error.Reason());
    }
}

// Needs an input whose start position is known; FFilled keeps its old value until the next Read.
void TInputStream::Rewind()
{
    try {
        FInput.Seek(FStart.value());
    } catch (const platform::TDocumentError& error) {
        FailJob(FName, "cannot read: " + error.Reason());
    }
}

bool IsStreamOutput(const std::string& output)
{
    const platform::TFilePath path(output);
    return output == "-" || platform::StreamNamed(path) || platform::IsNullDevice(path);
}

TOutputStream::TOutputStream(const std::string& output, bool force)
    : FName(output == "-" ? "standard output" : output), FForce(force)
{
    const platform::TFilePath path(output);
    FStream = output == "-" ? 1 : platform::StreamNamed(path);
    // For the null device neither FStream nor FFile is set, so Write drops the bytes and Flush and
    // Commit do nothing.
    if (FStream || platform::IsNullDevice(path))
        return;
    try {
        FFile = std::make_unique<platform::TSafeFileWriter>(
            path, force ? platform::TExistingTarget::Replace : platform::TExistingTarget::Refuse);
    } catch (const platform::TDocumentError& error) {
        FailToSave(output, error, force);
    }
}

TOutputStream::~TOutputStream() = default;

void TOutputStream::Write(std::string_view bytes)
{
    try {
        if (FStream)
            platform::WriteToStream(*FStream, bytes);
        else if (FFile)
            FFile->Write(bytes);
    } catch (const platform::TDocumentError& error) {
        if (FStream)
            FailJob(FName, error.Reason());
        FailToSave(FName, error, FForce);
    }
}

void TOutputStream::Flush()
{
    try {
        if (FFile)
            FFile->Flush();
    } catch (const platform::TDocumentError& error) {
        FailToSave(FName, error, FForce);
    }
}

void TOutputStream::Commit(platform::TFolderFlush folder)
{
    if (!FFile)
        return;
    try {
        FFile->Commit(folder);
    } catch (const platform::TDocumentError& error) {
        FailToSave(FName, error, FForce); // EEXIST: it appeared while the input was converted
    }
}

void FailExisting(const std::string& output)
{
    FailJob(output, "exists; use --force to replace it");
}

void FailToSave(const std::string& output, const platform::TDocumentError& error, bool force)
{
    // With force, EEXIST falls through to the general message, since advising --force would not
    // help.
    if (error.Code() == EEXIST && !force)
        FailExisting(output);
    // Tested before the general case because here the file is already saved.
    if (dynamic_cast<const platform::TFolderFlushError*>(&error))
        FailJob(output, "warning: saved, but the folder's entry for it may not be on the disk yet: " + error.Reason());
    FailJob(output, "cannot save: " + error.Reason());
}

} // namespace kelvo::cli
