#include "DocumentFile.h"

#include "MemoryHints.h"
#include "PathParts.h"
#include "RichText.h"
#include "TextEncoding.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo::documents {

namespace {

QByteArray ReadWholeFile(const FilePath& path)
{
    QFile file;
    const int fd = OpenForReading(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        throw DocumentError("Cannot open file " + path.ToQString(), file.errorString().toStdString());
    }
    QByteArray bytes = ReadToEnd(file);
    if (file.error() != QFileDevice::NoError)
        throw DocumentError(QStringLiteral("Failed to Load Stream"), file.errorString().toStdString());
    return bytes;
}

} // namespace

bool IsRichTextPath(const FilePath& path)
{
    const QByteArray name = path.FileName().Bytes();
    const qsizetype period = name.lastIndexOf('.');
    return period >= 0 && name.sliced(period + 1).compare("rtf", Qt::CaseInsensitive) == 0;
}

int OpenForReading(const FilePath& path, Openable openable)
{
    const QString cannotOpen = "Cannot open file " + path.ToQString();
    const bool streams = openable == Openable::AlsoStreams;
    // Not blocking unless streams are read, so that a pipe is refused below instead of waiting
    // for a writer.
    const int fd = open(path.CString(), O_RDONLY | O_CLOEXEC | (streams ? 0 : O_NONBLOCK));
    if (fd < 0)
        throw DocumentError(cannotOpen, errno);
    struct stat status {};
    const int code = fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    const bool stream = S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode);
    if (code != 0 || !(S_ISREG(status.st_mode) || (streams && stream))) {
        close(fd);
        if (code != 0)
            throw DocumentError(cannotOpen, code);
        throw DocumentError(cannotOpen, "not a regular file");
    }
    return fd;
}

std::optional<PlainTextStart> PlainTextStartOf(QByteArrayView firstBytes)
{
    const TextDocument probe = PlainTextDocument(firstBytes.toByteArray());
    const qsizetype markSize = firstBytes.size() - probe.text.size();
    if (markSize < 0 || probe.text != firstBytes.sliced(markSize))
        return std::nullopt; // decoded, not adopted
    return PlainTextStart{probe.format, markSize};
}

QByteArray ReadToEnd(QFile& file, QByteArrayView first)
{
    QByteArray bytes(first.size() + std::max<qint64>(file.size() - file.pos(), 0), Qt::Uninitialized);
    PreferHugePages(bytes.data(), std::size_t(bytes.size()));
    std::copy(first.begin(), first.end(), bytes.begin());
    const qint64 read = file.read(bytes.data() + first.size(), bytes.size() - first.size());
    bytes.truncate(first.size() + std::max<qint64>(read, 0)); // the file may have shrunk
    bytes += file.readAll();
    return bytes;
}

TextDocument LoadDocument(const FilePath& path)
{
    QByteArray bytes = ReadWholeFile(path);
    // Plain text accepts any bytes, so it is the last resort for either format.
    if (IsRichTextPath(path)) {
        if (const std::optional<QString> text = ReadRichText(bytes))
            return DocumentFromCharacters(*text);
    }
    return PlainTextDocument(std::move(bytes));
}

void SaveDocument(const FilePath& path, QByteArrayView text, TextFormat format, ExistingTarget existing)
{
    SafeFileWriter file(path, existing);
    if (IsRichTextPath(path)) {
        file.Write(WriteRichText(DecodeText(text, format.encoding)));
    } else {
        file.Write(PlainTextFileMark(format));
        file.Write(text);
    }
    file.Commit();
}

} // namespace kelvo::documents
