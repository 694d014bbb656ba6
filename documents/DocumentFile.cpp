#include "DocumentFile.h"

#include "FileReading.h"
#include "RichText.h"
#include "TextEncoding.h"

#include <string_view>

namespace kelvo::documents {

namespace {

QByteArray ReadWholeFile(const FilePath& path)
{
    platform::InputFile file = platform::OpenForReading(path);
    try {
        return QByteArray::fromStdString(platform::ReadToEnd(file));
    } catch (const DocumentError& error) {
        throw DocumentError("Failed to Load Stream", error.Code(), error.Reason());
    }
}

std::string_view View(QByteArrayView bytes)
{
    return {bytes.data(), std::size_t(bytes.size())};
}

} // namespace

bool IsRichTextPath(const FilePath& path)
{
    const QByteArray name = QByteArray::fromStdString(path.FileName().Bytes());
    const qsizetype period = name.lastIndexOf('.');
    return period >= 0 && name.sliced(period + 1).compare("rtf", Qt::CaseInsensitive) == 0;
}

std::optional<PlainTextStart> PlainTextStartOf(QByteArrayView firstBytes)
{
    const TextDocument probe = PlainTextDocument(firstBytes.toByteArray());
    const qsizetype markSize = firstBytes.size() - probe.text.size();
    if (markSize < 0 || probe.text != firstBytes.sliced(markSize))
        return std::nullopt; // decoded, not adopted
    return PlainTextStart{probe.format, markSize};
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
    platform::SafeFileWriter file(path, existing);
    if (IsRichTextPath(path)) {
        file.Write(View(WriteRichText(DecodeText(text, format.encoding))));
    } else {
        file.Write(View(PlainTextFileMark(format)));
        file.Write(View(text));
    }
    file.Commit();
}

} // namespace kelvo::documents
