/*
 * Converts text between encodings in chunks, with a codec fixed when the recoder is made. Recode
 * appends each chunk to the bytes kept from before, converts up to the end of the last complete
 * character and keeps the remainder. Pieces must come in text order, the final one marked as last,
 * or a cut character stays unwritten.
 */
#include "StreamRecoder.h"
#include "TextCharacterStarts.h"
#include "TextDecoders.h"
#include "TextEncoding.h"
#include "Utf8.h"

#include <algorithm>

namespace kelvo::documents {

namespace {

// Recoded this much at a time, so that the recoding's own buffers stay small whatever the
// size of a piece.
constexpr std::size_t ChunkBytes = std::size_t{256} << 10;

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

char16_t Utf16UnitAt(const unsigned char* bytes, std::endian byteOrder)
{
    return byteOrder == std::endian::big ? char16_t(bytes[0] << 8 | bytes[1]) : char16_t(bytes[1] << 8 | bytes[0]);
}

// The units of UTF-16 bytes; an odd byte at the end is U+FFFD.
std::u16string Utf16Units(std::string_view bytes, std::endian byteOrder)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    // Five bytes make 2 + 1 units: the loop fills the first two and the third stays U+FFFD.
    std::u16string units(bytes.size() / 2 + bytes.size() % 2, u'\uFFFD');
    for (std::size_t i = 0; i < bytes.size() / 2; ++i)
        units[i] = Utf16UnitAt(in + 2 * i, byteOrder);
    return units;
}

// Whole units, without a high surrogate at the end, whose partner may follow.
std::size_t Utf16CompleteEnd(std::string_view bytes, std::endian byteOrder)
{
    // Of 7 bytes, 6 form whole units; if the unit at bytes 4 and 5 is a high surrogate, the result
    // is 4.
    const std::size_t end = bytes.size() & ~std::size_t{1};
    const bool cut = end >= 2
        && IsHighSurrogate(Utf16UnitAt(reinterpret_cast<const unsigned char*>(bytes.data()) + end - 2, byteOrder));
    return cut ? end - 2 : end;
}

} // namespace

TStreamRecoder TStreamRecoder::FromUtf16(std::endian byteOrder)
{
    return TStreamRecoder(TCodec::Utf16ToUtf8, byteOrder);
}

TStreamRecoder TStreamRecoder::ForPlainTextFile(TTextFormat format, TFileEncoding encoding)
{
    if (encoding == TFileEncoding::Utf8)
        return TStreamRecoder(format.encoding == TTextEncoding::Cp949 ? TCodec::Cp949ToUtf8 : TCodec::Same);
    // Only UTF-8 text made from characters is converted for a file that is not UTF-8; other text
    // keeps its bytes.
    const bool characters = format.fromCharacters && format.encoding == TTextEncoding::Utf8;
    return TStreamRecoder(characters ? TCodec::Utf8ToCp949 : TCodec::Same);
}

void TStreamRecoder::Recode(std::string_view piece, bool last, const TWrite& write)
{
    if (!Changes()) {
        if (!piece.empty())
            write(piece);
        return;
    }
    // The body runs once even for an empty piece, so an empty last piece still writes out the kept
    // bytes.
    do {
        const std::string_view chunk = piece.substr(0, ChunkBytes);
        piece.remove_prefix(chunk.size());
        FKept.append(chunk);
        // Only the last chunk of the last piece is taken to its end, including a character that
        // never got its remaining bytes.
        const std::size_t end = last && piece.empty() ? FKept.size() : CompleteEnd(FKept);
        WriteRecoded(std::string_view(FKept).substr(0, end), write);
        FKept.erase(0, end);
    } while (!piece.empty());
}

// Leaves the kept bytes alone, but adds to the count of replaced characters when converting to
// code page 949.
std::string TStreamRecoder::Whole(std::string_view text)
{
    return Recoded(text);
}

std::size_t TStreamRecoder::CompleteEnd(std::string_view bytes) const
{
    switch (FCodec) {
    case TCodec::Utf16ToUtf8:
        return Utf16CompleteEnd(bytes, FByteOrder);
    case TCodec::Cp949ToUtf8:
        return CompleteCharactersEnd(bytes, TTextEncoding::Cp949);
    case TCodec::Utf8ToCp949:
        return CompleteCharactersEnd(bytes, TTextEncoding::Utf8);
    case TCodec::Same:
        break;
    }
    return bytes.size();
}

void TStreamRecoder::WriteRecoded(std::string_view bytes, const TWrite& write)
{
    const std::string recoded = Recoded(bytes);
    // A chunk that completes no character causes no call of write.
    if (!recoded.empty())
        write(recoded);
}

std::string TStreamRecoder::Recoded(std::string_view bytes)
{
    switch (FCodec) {
    case TCodec::Utf16ToUtf8:
        return platform::Utf8FromUtf16(Utf16Units(bytes, FByteOrder));
    case TCodec::Cp949ToUtf8:
        return EncodeText(DecodeCp949(bytes), TTextEncoding::Utf8);
    case TCodec::Utf8ToCp949: {
        TSavedCp949 saved = EncodeCp949ForSaving(DecodeUtf8(bytes));
        FReplaced += saved.replaced;
        // A member of a local is not moved implicitly on return, so without std::move the bytes
        // would be copied.
        return std::move(saved.bytes);
    }
    case TCodec::Same:
        break;
    }
    return std::string(bytes);
}

} // namespace kelvo::documents
