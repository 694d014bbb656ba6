#include "ByteStreams.h"

#include "JobError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <system_error>

#include <unistd.h>

namespace kelvo::cli {

namespace {

std::string SystemReason(int code)
{
    return std::generic_category().message(code);
}

platform::InputFile OpenInput(const std::string& input)
{
    if (input == "-")
        return platform::InputFile::StandardInput();
    try {
        return platform::OpenForReading(platform::FilePath(input), platform::Openable::AlsoStreams);
    } catch (const platform::DocumentError& error) {
        FailJob(input, "cannot open: " + error.Reason());
    }
}

} // namespace

TInputStream::TInputStream(const std::string& input, std::size_t blockSize)
    : name_(input == "-" ? "standard input" : input), input_(OpenInput(input)),
      block_(static_cast<char*>(std::aligned_alloc(4096, (blockSize + 4095) / 4096 * 4096)), std::free),
      blockSize_(blockSize)
{
    if (!block_)
        throw std::bad_alloc();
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
    } catch (const platform::DocumentError& error) {
        FailJob(name_, "cannot read: " + error.Reason());
    }
}

// The rest in one go when it is a regular file, whose size is known.
QByteArray TInputStream::LastBlockAndRest()
{
    try {
        return QByteArray::fromStdString(platform::ReadToEnd(input_, {block_.get(), filled_}));
    } catch (const platform::DocumentError& error) {
        FailJob(name_, "cannot read: " + error.Reason());
    }
}

TOutputStream::TOutputStream(const std::string& output, bool force)
    : name_(output), force_(force)
{
    if (output == "-")
        return;
    try {
        file_ = std::make_unique<platform::SafeFileWriter>(
            platform::FilePath(output), force ? platform::ExistingTarget::Replace : platform::ExistingTarget::Refuse);
    } catch (const platform::DocumentError& error) {
        FailToSave(output, error, force);
    }
}

TOutputStream::~TOutputStream() = default;

void TOutputStream::Write(std::string_view bytes)
{
    if (!file_)
        return WriteStandardOutput(bytes);
    try {
        file_->Write(bytes);
    } catch (const platform::DocumentError& error) {
        FailToSave(name_, error, force_);
    }
}

void TOutputStream::Commit()
{
    if (!file_)
        return;
    try {
        file_->Commit();
    } catch (const platform::DocumentError& error) {
        FailToSave(name_, error, force_); // EEXIST: it appeared while the input was converted
    }
}

void FailExisting(const std::string& output)
{
    FailJob(output, "exists; use --force to replace it");
}

void FailToSave(const std::string& output, const platform::DocumentError& error, bool force)
{
    if (error.Code() == EEXIST && !force)
        FailExisting(output);
    FailJob(output, "cannot save: " + error.Reason());
}

// Straight to the descriptor, so that a failure gives the system's reason.
void WriteStandardOutput(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 30));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            FailJob("standard output", SystemReason(written < 0 ? errno : EIO));
        bytes.remove_prefix(std::size_t(written));
    }
}

} // namespace kelvo::cli
