#include "ConvertJob.h"

#include "CommandLine.h"
#include "DocumentFile.h"
#include "PathParts.h"

#include <QFile>
#include <QFileInfo>

#include <new>

#include <unistd.h>

namespace kelvo::cli {

namespace {

using documents::TextDocument;

[[noreturn]] void Fail(const std::string& file, const std::string& reason)
{
    throw JobError(file + ": " + reason);
}

QString PathOf(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string BytesOf(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Read whole at once when it is a regular file: QFile knows its size then. The bytes stay as
// they are; their encoding is only noted, for an output written as Rich Text Format.
TextDocument ReadStandardInput()
{
    QFile in;
    TextDocument document;
    if (in.open(STDIN_FILENO, QIODevice::ReadOnly))
        document.text = documents::ReadToEnd(in);
    if (in.error() != QFileDevice::NoError)
        Fail("standard input", in.errorString().toStdString());
    if (QByteArrayView(document.text).isValidUtf8())
        document.format.encoding = documents::TextEncoding::Utf8;
    return document;
}

TextDocument Read(const std::string& input)
{
    if (input == standardStream)
        return ReadStandardInput();
    try {
        return documents::LoadDocument(PathOf(input));
    } catch (const documents::DocumentError& error) {
        Fail(input, error.what());
    }
}

void WriteStandardOutput(std::string_view bytes)
{
    QFile out;
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly) || out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())
        || !out.flush())
        Fail("standard output", out.errorString().toStdString());
}

void Write(const std::string& output, std::string_view bytes, documents::TextFormat format)
{
    if (output == standardStream)
        return WriteStandardOutput(bytes);
    try {
        documents::SaveDocument(PathOf(output), QByteArrayView(bytes.data(), qsizetype(bytes.size())), format);
    } catch (const documents::DocumentError& error) {
        Fail(output, error.what());
    }
}

bool Exists(const std::string& path)
{
    const QFileInfo info(PathOf(path));
    return info.exists() || info.isSymLink();
}

} // namespace

std::string DefaultOutputPath(const std::string& input)
{
    const QString path = PathOf(input);
    const QString name = QStringLiteral("[변환] ") + documents::FileNamePart(path);
    const QString folder = documents::FolderPart(path);
    if (folder.isEmpty())
        return BytesOf(name);
    return BytesOf(folder.endsWith(u'/') ? folder + name : folder + u'/' + name);
}

void ConvertOne(const std::string& input, const std::string& output, bool force, const TConvertOptions& options)
{
    if (output != standardStream && !force && Exists(output))
        Fail(output, "exists; use --force to replace it");
    try {
        TextDocument document = Read(input);
        const ByteString converted = ConvertText(
            std::string_view(document.text.constData(), std::size_t(document.text.size())), options);
        document.text = QByteArray(); // the source is not needed any more: keep the peak memory down
        Write(output, converted, document.format);
    } catch (const std::bad_alloc&) {
        Fail(input, "not enough memory");
    }
}

} // namespace kelvo::cli
