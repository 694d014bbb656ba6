#include "ConvertJob.h"

#include "CommandLine.h"
#include "DocumentFile.h"
#include "EncodingGuess.h"
#include "PathParts.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace kelvo::cli {

namespace {

using documents::DocumentError;
using documents::FilePath;
using documents::TextDocument;

[[noreturn]] void Fail(const std::string& file, const std::string& reason)
{
    throw JobError(file + ": " + reason);
}

FilePath PathOf(const std::string& path)
{
    return FilePath(QByteArray::fromStdString(path));
}

[[noreturn]] void FailExisting(const std::string& output)
{
    Fail(output, "exists; use --force to replace it");
}

// Read whole at once when it is a regular file: QFile knows its size then. The bytes stay as
// they are; their encoding is only noted, by the rule for plain-text files, for an output
// written as Rich Text Format and for the start strings.
TextDocument ReadStandardInput()
{
    QFile in;
    TextDocument document;
    if (in.open(STDIN_FILENO, QIODevice::ReadOnly))
        document.text = documents::ReadToEnd(in);
    if (in.error() != QFileDevice::NoError)
        Fail("standard input", in.errorString().toStdString());
    document.format.encoding = documents::ByteTextEncoding(document.text); // as for a file
    return document;
}

TextDocument Read(const std::string& input)
{
    if (input == standardStream)
        return ReadStandardInput();
    try {
        return documents::LoadDocument(PathOf(input));
    } catch (const DocumentError& error) {
        Fail(input, "cannot open: " + error.Reason());
    }
}

// Straight to the descriptor, so that a failure gives the system's reason.
void WriteStandardOutput(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 30));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail("standard output", std::generic_category().message(written < 0 ? errno : EIO));
        bytes.remove_prefix(std::size_t(written));
    }
}

void Write(const std::string& output, std::string_view bytes, documents::TextFormat format, bool force)
{
    if (output == standardStream)
        return WriteStandardOutput(bytes);
    try {
        documents::SaveDocument(PathOf(output), QByteArrayView(bytes.data(), qsizetype(bytes.size())), format,
                                force ? documents::ExistingTarget::Replace : documents::ExistingTarget::Refuse);
    } catch (const DocumentError& error) {
        if (error.Code() == EEXIST && !force)
            FailExisting(output); // it appeared while the input was converted
        Fail(output, "cannot save: " + error.Reason());
    }
}

// The passes end the text at its first NUL byte.
void WarnOfNul(const std::string& input, QByteArrayView text, const TWarn& warn)
{
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        warn((input == standardStream ? std::string("standard input") : input) + ": warning: NUL byte at offset "
             + std::to_string(nul) + " of the text; nothing from there on is converted");
}

bool Exists(const std::string& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

} // namespace

std::string DefaultOutputPath(const std::string& input)
{
    const FilePath path = PathOf(input);
    const QByteArray name = "[변환] " + path.FileName().Bytes(); // the prefix in UTF-8, the name as it is
    const QByteArray folder = path.Folder().Bytes();
    if (folder.isEmpty())
        return name.toStdString();
    return (folder.endsWith('/') ? folder + name : folder + '/' + name).toStdString();
}

void ConvertOne(const std::string& input, const std::string& output, TConvertSettings& settings)
{
    // Checked before the work as well as by the save, which refuses to replace.
    if (output != standardStream && !settings.force && Exists(output))
        FailExisting(output);
    try {
        TextDocument document = Read(input);
        WarnOfNul(input, document.text, settings.warn);
        TConvertOptions options = settings.options;
        options.SkipPrefixes = settings.prefixes.For(document.format.encoding, settings.warn);
        const ByteString converted = ConvertText(
            std::string_view(document.text.constData(), std::size_t(document.text.size())), options);
        document.text = QByteArray(); // the source is not needed any more: keep the peak memory down
        Write(output, converted, document.format, settings.force);
    } catch (const std::bad_alloc&) {
        Fail(input, "not enough memory");
    }
}

} // namespace kelvo::cli
