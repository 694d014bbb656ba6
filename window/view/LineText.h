#pragma once
// TLineText: the decoded text of one line, decoded a piece at a time as far as it is read, so
// that a huge line shows, and its caret moves, without the whole line ever being decoded at
// once. A line is cut into pieces of about PieceBytes, each cut before a byte below 0x40: such
// a byte is no trail byte of code page 949 and no part of a UTF-8 sequence, so it starts a
// character however the bytes before it decode, and the pieces decode to what the whole line
// does. Only the last few pieces read are kept decoded. Copies share what has been decoded.

#include "DocumentFile.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace kelvo::window {

// The bytes' characters; nothing to decode needs no decoder (an empty view builds none).
QString DecodeBytes(QByteArrayView bytes, documents::TTextEncoding encoding);

class TLineText {
public:
    // Lines up to this long are one piece.
    static constexpr qsizetype PieceBytes = 64 * 1024;

    TLineText() = default;
    // The bytes are not copied: they must outlive the text and its copies. Pieces of other sizes
    // (at least 2 bytes) are for the tests, which cut small lines everywhere.
    TLineText(QByteArrayView bytes, documents::TTextEncoding encoding, qsizetype pieceBytes = PieceBytes);

    // Whether the text has a code unit at i; decodes no further than to it.
    bool Has(qsizetype i) const { return i < FState->known || Reaches(i); }
    // The code unit at i, which must exist.
    QChar operator[](qsizetype i) const
    {
        const qsizetype at = i - FState->shownStart;
        // Read as const: the shown piece shares its decoded text, which a write would copy.
        return at >= 0 && at < FState->shown.size() ? std::as_const(FState->shown)[at] : Fetch(i);
    }
    // The code units of the whole text; finds every piece.
    qsizetype Size() const;
    // count code units from from (fewer where the text ends first).
    QString Mid(qsizetype from, qsizetype count) const;
    // Code units held decoded.
    qsizetype KeptUnits() const;
    // The code units from i, which must exist, to the end of the piece that holds it; valid
    // until another piece is read.
    QStringView PieceFrom(qsizetype i) const;

private:
    struct TPieceStart {
        qsizetype byte = 0;
        qsizetype unit = 0;
    };
    struct TDecoded {
        std::size_t piece = 0;
        QString text;
    };
    struct TState {
        QByteArrayView bytes;
        documents::TTextEncoding encoding{};
        qsizetype pieceBytes = PieceBytes;
        std::vector<TPieceStart> starts{{}}; // of the pieces found, then where the next one starts
        qsizetype known = 0;                 // the code units of the pieces found
        std::vector<TDecoded> decoded;       // the last pieces read, the latest last
        QString shown;                       // of the piece read last, for the quick path
        qsizetype shownStart = 0;
    };

    bool Reaches(qsizetype i) const;
    bool FindPiece() const;
    QChar Fetch(qsizetype i) const;
    std::size_t PieceOf(qsizetype i) const;
    const QString& Decoded(std::size_t piece) const;
    QByteArrayView PieceBytesOf(std::size_t piece) const;

    std::shared_ptr<TState> FState = std::make_shared<TState>();
};

} // namespace kelvo::window
