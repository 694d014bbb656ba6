/*
 * Loads and saves documents, choosing Rich Text Format or plain text by the extension of the path.
 * Loading reads the whole file before deciding, so that a failed Rich Text reading can fall back
 * on the same bytes. Saving goes through a writer whose Commit is the last step, and
 * PlainTextStartOf foretells from the first bytes what a full load would make of them.
 */
#include "DocumentFile.h"

#include "EncodingGuess.h"
#include "FileReading.h"
#include "RichText.h"
#include "TextEncoding.h"

#include <algorithm>

namespace kelvo::documents {

namespace {

std::string ReadWholeFile(const TFilePath& path)
{
    platform::TInputFile file = platform::OpenForReading(path);
    try {
        return platform::ReadToEnd(file);
    } catch (const TDocumentError& error) {
        // Only the message is changed; the code and reason of the failed read go on to the caller.
        throw TDocumentError("Failed to Load Stream", error.Code(), error.Reason());
    }
}

char Lower(char c)
{
    // ASCII letters only, so the result does not depend on the locale.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

bool IsRichTextPath(const TFilePath& path)
{
    const std::string name = path.FileName().Bytes();
    // The last period counts: "a.rtf.txt" is plain text.
    const std::size_t period = name.rfind('.');
    return period != std::string::npos
        && std::ranges::equal(std::string_view(name).substr(period + 1), std::string_view("rtf"),
            [](char a, char b) { return Lower(a) == b; });
}

std::string ConvertedFileName(std::string_view fileName)
{
    return "[변환] " + std::string(fileName);
}

std::optional<TPlainTextStart> PlainTextStartOf(std::string_view firstBytes, bool whole)
{
    // Of UTF-16 without a mark, an odd number of first bytes would tell nothing.
    if (!whole && Utf16ByteOrder(firstBytes.substr(0, firstBytes.size() & ~std::size_t(1))))
        return std::nullopt;
    const TTextDocument probe = PlainTextDocument(std::string(firstBytes));
    if (probe.text.size() > firstBytes.size() || !firstBytes.ends_with(probe.text))
        return std::nullopt; // decoded, not adopted
    // With the text a suffix of the input, the rest is the mark: 13 bytes with 10 of text leave 3.
    const std::size_t markSize = firstBytes.size() - probe.text.size();
    return TPlainTextStart{probe.format, markSize, whole || markSize > 0 || EncodingSettledBy(firstBytes)};
}

TTextDocument LoadDocument(const TFilePath& path)
{
    std::string bytes = ReadWholeFile(path);
    // Plain text accepts any bytes, so it is the last resort for either format.
    if (IsRichTextPath(path)) {
        // An empty text is still a result; only nullopt falls through to plain text.
        if (const std::optional<std::u16string> text = ReadRichText(bytes))
            return DocumentFromCharacters(*text);
    }
    return PlainTextDocument(std::move(bytes));
}

std::size_t SaveDocument(
    const TFilePath& path, std::string_view text, TTextFormat format, TExistingTarget existing, TFileEncoding encoding)
{
    platform::TSafeFileWriter file(path, existing);
    std::size_t replaced = 0;
    if (IsRichTextPath(path))
        file.Write(WriteRichText(DecodeText(text, format.encoding)));
    else
        replaced = TPlainTextFile(text, format, encoding).WriteTo(file);
    // An exception before this point leaves the target as it was.
    file.Commit();
    return replaced;
}

} // namespace kelvo::documents
