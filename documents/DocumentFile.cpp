#include "DocumentFile.h"

#include "MemoryHints.h"
#include "PathParts.h"
#include "RichText.h"
#include "TextEncoding.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <initializer_list>

namespace kelvo::documents {

namespace {

[[noreturn]] void Fail(const QString& message)
{
    throw DocumentError(message.toStdString());
}

bool IsRichTextPath(const QString& path)
{
    const QString name = FileNamePart(path);
    const qsizetype period = name.lastIndexOf(u'.');
    return period >= 0 && QStringView(name).sliced(period + 1).compare(u"rtf", Qt::CaseInsensitive) == 0;
}

QByteArray ReadWholeFile(const QString& path)
{
    // Only regular files: a pipe would block the open and a device may never end.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        Fail("Cannot open file " + path);
    QByteArray bytes = ReadToEnd(file);
    if (file.error() != QFileDevice::NoError)
        Fail(QStringLiteral("Failed to Load Stream"));
    return bytes;
}

// Decided by the permission bits as well, since the super-user may write anywhere.
bool MayWrite(const QFileInfo& info)
{
    constexpr QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isWritable() && (info.permissions() & anyWrite);
}

// Refuses before anything is created: a read-only or non-regular target, or a folder that
// is missing or not writable (the temporary file goes there, next to a link's target).
void RequireWritableTarget(const QString& path)
{
    const QFileInfo target(path);
    const QFileInfo folder(target.exists() ? QFileInfo(target.canonicalFilePath()).absolutePath()
                                           : target.absolutePath());
    const bool targetOk = !target.exists() || (target.isFile() && MayWrite(target));
    if (!targetOk || !folder.isDir() || !MayWrite(folder))
        Fail("Cannot save file " + path);
}

// The parts are written one after the other, straight from the caller's memory.
void WriteAtomically(const QString& path, std::initializer_list<QByteArrayView> parts)
{
    QSaveFile file(path);
    const auto writeWhole = [&file](QByteArrayView part) { return file.write(part.data(), part.size()) == part.size(); };
    if (!file.open(QIODevice::WriteOnly) || !std::all_of(parts.begin(), parts.end(), writeWhole) || !file.commit())
        Fail("Cannot save file " + path);
}

} // namespace

QByteArray ReadToEnd(QFile& file)
{
    QByteArray bytes(std::max<qint64>(file.size() - file.pos(), 0), Qt::Uninitialized);
    PreferHugePages(bytes.data(), std::size_t(bytes.size()));
    const qint64 read = file.read(bytes.data(), bytes.size());
    bytes.truncate(std::max<qint64>(read, 0)); // the file may have shrunk
    bytes += file.readAll();
    return bytes;
}

TextDocument LoadDocument(const QString& path)
{
    QByteArray bytes = ReadWholeFile(path);
    // Plain text accepts any bytes, so it is the last resort for either format.
    if (IsRichTextPath(path)) {
        if (const std::optional<QString> text = ReadRichText(bytes))
            return DocumentFromCharacters(*text);
    }
    return PlainTextDocument(std::move(bytes));
}

void SaveDocument(const QString& path, QByteArrayView text, TextFormat format)
{
    RequireWritableTarget(path);
    if (IsRichTextPath(path))
        WriteAtomically(path, {WriteRichText(DecodeText(text, format.encoding))});
    else
        WriteAtomically(path, {PlainTextFileMark(format), text});
}

} // namespace kelvo::documents
