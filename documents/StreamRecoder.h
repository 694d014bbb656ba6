#pragma once
// Text recoded a piece at a time into the bytes that recoding it whole gives: the bytes of a
// character that the end of a piece cuts (a code page 949 pair, a UTF-16 unit or surrogate
// pair, a UTF-8 sequence) are kept back and recoded with those of the next piece.

#include "DocumentFile.h"

#include <bit>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kelvo::documents {

// How the text that TStreamRecoder::FromUtf16 makes is held: UTF-8 made from characters.
inline constexpr TTextFormat Utf16TextFormat{TTextEncoding::Utf8, true, true};

class TStreamRecoder {
public:
    using TWrite = std::function<void(std::string_view bytes)>;

    // UTF-16 bytes in the byte order as the UTF-8 text that PlainTextDocument makes of them: a
    // surrogate without its partner, and an odd byte at the end, become U+FFFD.
    static TStreamRecoder FromUtf16(std::endian byteOrder);
    // A document's text as the body of a plain-text file of it in the file encoding, as
    // TPlainTextFile makes it: its own bytes where they need no change (Changes() is false).
    static TStreamRecoder ForPlainTextFile(TTextFormat format, TFileEncoding encoding);

    bool Changes() const { return FCodec != TCodec::Same; }

    // Writes, through write, the recoded bytes of the characters that the pieces given so far
    // complete, the next piece being piece; last: the text ends with it. Several calls of
    // write may come of one piece, or none.
    void Recode(std::string_view piece, bool last, const TWrite& write);
    // The recoding of a whole text at once, as Recode(text, true, ...) writes it when nothing
    // came before; held whole, without the pieces' copies.
    std::string Whole(std::string_view text);
    // The characters that code page 949 lacks, so far (EncodeCp949ForSaving's count).
    std::size_t Replaced() const { return FReplaced; }

private:
    enum class TCodec { Same, Utf16ToUtf8, Cp949ToUtf8, Utf8ToCp949 };
    explicit TStreamRecoder(TCodec codec, std::endian byteOrder = std::endian::little)
        : FCodec(codec), FByteOrder(byteOrder)
    {
    }

    // Where the last character that the bytes complete ends.
    std::size_t CompleteEnd(std::string_view bytes) const;
    void WriteRecoded(std::string_view bytes, const TWrite& write);
    std::string Recoded(std::string_view bytes);

    TCodec FCodec;
    std::endian FByteOrder; // of UTF-16
    std::string FKept;      // the bytes taken but not recoded yet: a character's cut off start
    std::size_t FReplaced = 0;
};

} // namespace kelvo::documents
