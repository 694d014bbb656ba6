#include "DocumentFile.h"

#include "EncodingGuess.h"
#include "FileReading.h"
#include "RichText.h"
#include "TextEncoding.h"

#include <algorithm>

namespace kelvo::documents {

namespace {

std::string ReadWholeFile(const FilePath& path)
{
    platform::InputFile file = platform::OpenForReading(path);
    try {
        return platform::ReadToEnd(file);
    } catch (const DocumentError& error) {
        throw DocumentError("Failed to Load Stream", error.Code(), error.Reason());
    }
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

bool IsRichTextPath(const FilePath& path)
{
    const std::string name = path.FileName().Bytes();
    const std::size_t period = name.rfind('.');
    return period != std::string::npos
        && std::ranges::equal(std::string_view(name).substr(period + 1), std::string_view("rtf"),
            [](char a, char b) { return Lower(a) == b; });
}

std::string ConvertedFileName(std::string_view fileName)
{
    return "[변환] " + std::string(fileName);
}

std::optional<PlainTextStart> PlainTextStartOf(std::string_view firstBytes, bool whole)
{
    // Of UTF-16 without a mark, an odd number of first bytes would tell nothing.
    if (!whole && Utf16ByteOrder(firstBytes.substr(0, firstBytes.size() & ~std::size_t(1))))
        return std::nullopt;
    const TextDocument probe = PlainTextDocument(std::string(firstBytes));
    if (probe.text.size() > firstBytes.size() || !firstBytes.ends_with(probe.text))
        return std::nullopt; // decoded, not adopted
    const std::size_t markSize = firstBytes.size() - probe.text.size();
    return PlainTextStart{probe.format, markSize, whole || markSize > 0 || EncodingSettledBy(firstBytes)};
}

TextDocument LoadDocument(const FilePath& path)
{
    std::string bytes = ReadWholeFile(path);
    // Plain text accepts any bytes, so it is the last resort for either format.
    if (IsRichTextPath(path)) {
        if (const std::optional<std::u16string> text = ReadRichText(bytes))
            return DocumentFromCharacters(*text);
    }
    return PlainTextDocument(std::move(bytes));
}

std::size_t SaveDocument(
    const FilePath& path, std::string_view text, TextFormat format, ExistingTarget existing, FileEncoding encoding)
{
    platform::SafeFileWriter file(path, existing);
    std::size_t replaced = 0;
    if (IsRichTextPath(path))
        file.Write(WriteRichText(DecodeText(text, format.encoding)));
    else
        replaced = PlainTextFile(text, format, encoding).WriteTo(file);
    file.Commit();
    return replaced;
}

} // namespace kelvo::documents
