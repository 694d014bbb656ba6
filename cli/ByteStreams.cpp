#include "ByteStreams.h"

#include "ConvertJob.h"
#include "DocumentFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <system_error>

#include <unistd.h>

namespace kelvo::cli {

namespace {

[[noreturn]] void Fail(const std::string& name, const std::string& reason)
{
    throw JobError(name + ": " + reason);
}

std::string SystemReason(int code)
{
    return std::generic_category().message(code);
}

} // namespace

TInputStream::TInputStream(const std::string& input, std::size_t blockSize)
    : name_(input == "-" ? "standard input" : input), fd_(STDIN_FILENO), owned_(input != "-"),
      block_(static_cast<char*>(std::aligned_alloc(4096, (blockSize + 4095) / 4096 * 4096)), std::free),
      blockSize_(blockSize)
{
    if (!block_)
        throw std::bad_alloc();
    if (!owned_)
        return;
    try {
        fd_ = documents::OpenForReading(documents::FilePath(QByteArray::fromStdString(input)),
                                        documents::Openable::AlsoStreams);
    } catch (const documents::DocumentError& error) {
        Fail(input, "cannot open: " + error.Reason());
    }
}

TInputStream::~TInputStream()
{
    if (owned_)
        close(fd_);
}

std::string_view TInputStream::Read()
{
    filled_ = ReadInto(block_.get(), blockSize_);
    return {block_.get(), filled_};
}

std::size_t TInputStream::ReadInto(char* into, std::size_t size)
{
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = read(fd_, into + filled, size - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail(name_, "cannot read: " + SystemReason(errno));
        if (got == 0)
            break;
        filled += std::size_t(got);
    }
    return filled;
}

// The rest in one go when it is a regular file: QFile knows its size then.
QByteArray TInputStream::LastBlockAndRest()
{
    const QByteArrayView block(block_.get(), qsizetype(filled_));
    QFile rest;
    QByteArray bytes = rest.open(fd_, QIODevice::ReadOnly) ? documents::ReadToEnd(rest, block) : block.toByteArray();
    if (rest.error() != QFileDevice::NoError)
        Fail(name_, "cannot read: " + rest.errorString().toStdString());
    return bytes;
}

TOutputStream::TOutputStream(const std::string& output, bool force)
    : name_(output), force_(force)
{
    if (output == "-")
        return;
    try {
        file_ = std::make_unique<documents::SafeFileWriter>(
            documents::FilePath(QByteArray::fromStdString(output)),
            force ? documents::ExistingTarget::Replace : documents::ExistingTarget::Refuse);
    } catch (const documents::DocumentError& error) {
        FailToSave(output, error, force);
    }
}

TOutputStream::~TOutputStream() = default;

void TOutputStream::Write(std::string_view bytes)
{
    if (!file_)
        return WriteStandardOutput(bytes);
    try {
        file_->Write(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    } catch (const documents::DocumentError& error) {
        FailToSave(name_, error, force_);
    }
}

void TOutputStream::Commit()
{
    if (!file_)
        return;
    try {
        file_->Commit();
    } catch (const documents::DocumentError& error) {
        FailToSave(name_, error, force_); // EEXIST: it appeared while the input was converted
    }
}

void FailExisting(const std::string& output)
{
    Fail(output, "exists; use --force to replace it");
}

void FailToSave(const std::string& output, const documents::DocumentError& error, bool force)
{
    if (error.Code() == EEXIST && !force)
        FailExisting(output);
    Fail(output, "cannot save: " + error.Reason());
}

// Straight to the descriptor, so that a failure gives the system's reason.
void WriteStandardOutput(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 30));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail("standard output", SystemReason(written < 0 ? errno : EIO));
        bytes.remove_prefix(std::size_t(written));
    }
}

} // namespace kelvo::cli
