#pragma once
// Telling the encoding of a plain text that carries no byte-order mark: of the readings of its
// bytes, the one that makes the likelier text (EncodingModel.h).

#include "DocumentFile.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo::documents {

// UTF-16 without a mark: the byte order whose high bytes are mostly NUL, or whose reading of
// the text's start holds only characters of text and is likelier than reading it one or two
// bytes a character; nothing for any other text.
std::optional<std::endian> Utf16ByteOrder(std::string_view bytes);
// How many first bytes of a text Utf16ByteOrder looks at; of the others, only how many there are.
inline constexpr std::size_t Utf16SampleSize = 64 * 1024;
// The same of a text of size bytes whose first Utf16SampleSize bytes, or all, are start.
std::optional<std::endian> Utf16ByteOrder(std::string_view start, std::uint64_t size);

// UTF-8 or code page 949, whichever reading is the likelier text; UTF-8 when both read the
// same (ASCII). Told from the first characters beyond ASCII, wherever they are, with what
// stands around them; a character cut off at the text's end counts for neither.
TTextEncoding ByteTextEncoding(std::string_view bytes);

// Whether these first bytes of a text hold all that Utf16ByteOrder and ByteTextEncoding look at,
// so that they tell of the whole text what they tell of these bytes (Utf16ByteOrder of an even
// number of them).
bool EncodingSettledBy(std::string_view start);

// Where the bytes that ByteTextEncoding reads end, found as the text's bytes come, from its
// first byte beyond ASCII on.
class TSampleEnd {
public:
    // The place in bytes, which follow those seen so far, of the first byte past the sample;
    // nothing when the sample goes on beyond them.
    std::optional<std::size_t> FindIn(std::string_view bytes);

private:
    std::size_t FHighBytesSeen = 0;
    std::size_t FBytesPast = 0; // past the last of those, none where a character begins
};

// Whether code page 949 is the likelier reading of a sample, its bytes costed a piece at a time
// as they come, so that only the last piece is held however long its lines: a piece ends at a
// byte that both readings take as a character of its own, and what a character beyond ASCII
// costs depends only on the nearest characters beside it that are no space or tab.
class TReadingCosts {
public:
    // The sample's next bytes.
    void Add(std::string_view bytes);
    // Of the bytes added, ending where a character may be cut off or not.
    bool IsCp949(bool cutOff) const;

private:
    void Hold(std::string_view bytes);
    void CostToLastCut();
    // Of the piece's bytes read in the encoding, less its first if the piece before costed it.
    std::int64_t PieceCost(std::string_view piece, TTextEncoding encoding) const;

    std::string FPiece;     // not costed yet: since the last cut, or the sample's start
    bool FAfterCut = false; // FPiece starts with the last cut, which the piece before costed
    std::int64_t FCp949 = 0;
    std::int64_t FUtf8 = 0;
};

// ByteTextEncoding of a text read a piece at a time from its start, holding only a little ASCII
// in front of the first byte beyond ASCII and the sample's last piece, so that a long text need
// not be held whole to be told.
class TEncodingSample {
public:
    // The text's next bytes.
    void Take(std::string_view bytes);
    // Whether the bytes taken hold the whole sample: what follows changes nothing.
    bool Complete() const { return FComplete; }
    // ByteTextEncoding of the bytes taken: of the whole text once Complete(), or when every
    // byte of it was taken.
    TTextEncoding Encoding() const;

private:
    std::string FContext; // until the first byte beyond ASCII: the last few
    bool FBeyondAscii = false;
    TSampleEnd FEnd;
    TReadingCosts FCosts;
    bool FComplete = false;
    bool FCutOff = true; // the sample's end, as ByteTextEncoding tells it
};

} // namespace kelvo::documents
