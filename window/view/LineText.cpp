/*
 * Maps code unit indexes of a line to its bytes by decoding pieces in order from the front, since
 * a piece's first index is known only after those before it are decoded. A read has Reaches extend
 * the list of starts far enough, then PieceOf picks the piece and Decoded takes its text from a
 * small cache or decodes it again. The const methods do this by changing the shared state.
 */
#include "view/LineText.h"

#include "DocumentText.h"
#include "view/CharacterStarts.h"

#include <algorithm>
#include <limits>

namespace kelvo::window {

namespace {

// Pieces kept decoded: the one read, those either side of it and a few the caret or a search
// went through.
constexpr std::size_t KeptPieces = 4;

} // namespace

QString DecodeBytes(QByteArrayView bytes, documents::TTextEncoding encoding)
{
    return bytes.isEmpty() ? QString() : DecodeText(bytes, encoding);
}

TLineText::TLineText(QByteArrayView bytes, documents::TTextEncoding encoding, qsizetype pieceBytes)
{
    FState->bytes = bytes;
    FState->encoding = encoding;
    FState->pieceBytes = std::max<qsizetype>(pieceBytes, 2);
}

bool TLineText::Reaches(qsizetype i) const
{
    while (FState->known <= i)
        if (!FindPiece())
            return false;
    return true;
}

// Decodes the piece after those found, to learn its length; false when there is none.
bool TLineText::FindPiece() const
{
    TState& state = *FState;
    const qsizetype start = state.starts.back().byte;
    if (start == state.bytes.size())
        return false;
    // The new entry closes the piece before it, whose length in bytes Decoded needs. Its unit is a
    // placeholder until the decoded size is known.
    state.starts.push_back(
        {CharacterStartNear(state.bytes, start, start + state.pieceBytes, state.encoding), state.known});
    const QString& text = Decoded(state.starts.size() - 2);
    state.known += text.size();
    state.starts.back().unit = state.known;
    return true;
}

qsizetype TLineText::Size() const
{
    while (FindPiece()) {}
    return FState->known;
}

QChar TLineText::Fetch(qsizetype i) const
{
    return PieceFrom(i)[0];
}

QStringView TLineText::PieceFrom(qsizetype i) const
{
    // shown shares the decoded string, so it stays readable after the cache drops that piece.
    if (i < FState->shownStart || i >= FState->shownStart + FState->shown.size()) {
        Reaches(i);
        const std::size_t piece = PieceOf(i);
        FState->shown = Decoded(piece);
        FState->shownStart = FState->starts[piece].unit;
    }
    return QStringView(FState->shown).sliced(i - FState->shownStart);
}

// The piece that holds code unit i, of those found.
std::size_t TLineText::PieceOf(qsizetype i) const
{
    // The last entry only marks an end, so the search leaves it out. With units 0, 100, 180, index
    // 99 gives piece 0 and 100 gives piece 1.
    const auto after = std::upper_bound(FState->starts.begin(), FState->starts.end() - 1, i,
        [](qsizetype i, const TPieceStart& start) { return i < start.unit; });
    return std::size_t(after - FState->starts.begin() - 1);
}

const QString& TLineText::Decoded(std::size_t piece) const
{
    std::vector<TDecoded>& decoded = FState->decoded;
    const auto kept
        = std::find_if(decoded.begin(), decoded.end(), [piece](const TDecoded& d) { return d.piece == piece; });
    if (kept != decoded.end()) {
        // A hit moves to the back, so the front is the least recently used piece, the next to be
        // dropped. The returned reference holds only until the next call.
        std::rotate(kept, kept + 1, decoded.end());
        return decoded.back().text;
    }
    if (decoded.size() == KeptPieces)
        decoded.erase(decoded.begin());
    decoded.push_back({piece, DecodeBytes(PieceBytesOf(piece), FState->encoding)});
    return decoded.back().text;
}

QByteArrayView TLineText::PieceBytesOf(std::size_t piece) const
{
    const qsizetype start = FState->starts[piece].byte;
    return FState->bytes.sliced(start, FState->starts[piece + 1].byte - start);
}

QString TLineText::Mid(qsizetype from, qsizetype count) const
{
    QString text;
    if (count <= 0 || !Has(from))
        return text;
    // Callers may pass the largest qsizetype for the rest of the line; this keeps from + count
    // from overflowing.
    count = std::min(count, std::numeric_limits<qsizetype>::max() - from);
    Reaches(from + count - 1);
    const qsizetype to = std::min(from + count, FState->known);
    text.reserve(to - from);
    for (std::size_t piece = PieceOf(from); piece + 1 < FState->starts.size() && FState->starts[piece].unit < to;
         ++piece) {
        const qsizetype start = FState->starts[piece].unit;
        const QString& decoded = Decoded(piece);
        // Nonzero only in the first piece: with starts 0, 100, 180, from 90 and count 30 take
        // units 90 to 99 of piece 0, then 0 to 19 of piece 1.
        const qsizetype first = std::max(from, start) - start;
        text += QStringView(decoded).sliced(first, std::min(to - start, decoded.size()) - first);
    }
    return text;
}

qsizetype TLineText::KeptUnits() const
{
    qsizetype units = 0;
    for (const TDecoded& decoded : FState->decoded)
        units += decoded.text.size();
    return units;
}

} // namespace kelvo::window
