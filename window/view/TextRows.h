#pragma once
// The lines of a document's bytes and their rows, worked out only for the lines that are
// needed: the line starts are found once in one fast pass over the bytes, and a line is
// decoded, measured and broken into rows as far as it is shown or visited.

#include "DocumentFile.h"
#include "view/AdvanceCache.h"
#include "view/LineText.h"

#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kelvo::window {

// A stretch [start, end) of bytes or of code units.
struct TSpan {
    qsizetype start = 0;
    qsizetype end = 0;
};

// Where every line of some bytes starts; CR LF, a lone CR and a lone LF each end a line.
// Empty bytes, and bytes ending in a break, end with an empty line. The bytes are not
// copied: they must outlive the index. A start is kept in 32 bits, with the lines where the
// bits above them go up kept apart, so that the index of a text of short lines is small.
class TLineIndex {
public:
    TLineIndex() = default;
    explicit TLineIndex(QByteArrayView bytes);

    qsizetype Count() const { return qsizetype(FLowStarts.size()); }
    // The line's bytes without its break.
    TSpan Line(qsizetype line) const;
    QByteArrayView LineBytes(qsizetype line) const;
    // The line's bytes with its break, read off the index alone.
    qsizetype BytesWithBreak(qsizetype line) const
    {
        return (line + 1 < Count() ? Start(line + 1) : FBytes.size()) - Start(line);
    }
    // The line with the most bytes, its break included.
    qsizetype Longest() const { return FLongest; }
    // The bytes of lines [first, last) with their breaks.
    QByteArrayView Block(qsizetype first, qsizetype last) const;

private:
    qsizetype Start(qsizetype line) const
    {
        const qsizetype high = FHighSteps.empty()
            ? 0
            : qsizetype(std::upper_bound(FHighSteps.begin(), FHighSteps.end(), line) - FHighSteps.begin());
        return high << 32 | FLowStarts[line];
    }
    void Add(qsizetype start)
    {
        if (start >> 32 != qsizetype(FHighSteps.size()))
            AddHighSteps(start);
        FLowStarts.push_back(std::uint32_t(start));
    }
    void AddHighSteps(qsizetype start);

    QByteArrayView FBytes;
    std::vector<std::uint32_t> FLowStarts{0}; // the low 32 bits of each line's start
    std::vector<qsizetype> FHighSteps;        // a line for each time the bits above go up by one there
    qsizetype FLongest = 0;
};

// A code point boundary within a line and its x from the start of the line.
struct TMark {
    qsizetype offset = 0;
    qreal x = 0;
};

// Breaks one line into rows of at most width each, a row at a time: a row breaks after its last
// space where it has one, else before the code point that does not fit; a row holds at least one
// code point.
class TRowBreaker {
public:
    explicit TRowBreaker(qreal width) : FWidth(width) {}
    // The start of the next row; -1 when the line has no more.
    qsizetype Next(const TLineText& text, TAdvanceCache& advances);

private:
    qreal FWidth;
    qsizetype FAt = 0;          // the next code unit to measure
    qsizetype FStart = 0;       // of the row being filled
    qsizetype FAfterSpace = -1; // where that row may break, -1 while it holds no space
    qreal FX = 0;               // its width so far
};

// One line laid out: its text, decoded as far as it is read; its rows, found only as far as they
// are asked for (a huge line shows its first rows at once); and, for a line shown without wrap,
// its widths, measured only as far along as asked, with a mark every few thousand code units so
// that a place far along is measured from near it.
class TLineLayout {
public:
    TLineText text;

    // The width of the whole line; measures all of it.
    qreal Width() const;
    // The width of what has been measured so far.
    qreal MeasuredWidth() const { return FMeasured.x; }
    // Without wrap: the last mark at or before x (from the line's start); the line's start when none.
    TMark StartBefore(qreal x) const;
    // The last mark at or before column; the line's start when none.
    TMark MarkBefore(qsizetype column) const;

    // Rows of at most width each from here on, or one row for 0; widths from advances.
    void BreakAt(qreal width, TAdvanceCache* advances);
    qreal WrapWidth() const { return FWrapWidth; }

    // Whether the line has that row; finds the rows up to it only.
    bool HasRow(qsizetype row) const;
    // Finds every row.
    qsizetype RowCount() const;
    // The row must exist. The last row's end is the line's: finding it reads the whole line.
    TSpan Row(qsizetype row) const;
    qsizetype RowStart(qsizetype row) const { return FRowStarts[row]; }
    // Whether column is at or past the end of row, which must exist; the line's end is looked for
    // no further than column.
    bool EndsRow(qsizetype row, qsizetype column) const
    {
        return HasRow(row + 1) ? column >= FRowStarts[row + 1] : !text.Has(column);
    }
    // The row that shows the code unit at column; a column where a row breaks starts the next one.
    qsizetype RowOf(qsizetype column) const;

private:
    bool FindRow() const;
    // Measures on until both column and x are passed, or the line ends.
    void MeasureTo(qsizetype column, qreal x) const;

    qreal FWrapWidth = 0;
    TAdvanceCache* FAdvances = nullptr;
    mutable std::vector<qsizetype> FRowStarts{0};
    mutable std::optional<TRowBreaker> FBreaker; // while more rows may follow
    mutable std::vector<TMark> FMarks;
    mutable TMark FMeasured; // the first code unit not measured, and its x
};

// The layouts of the lines as they are asked for, kept while few enough; a layout handed out
// stays valid however many are made after it.
class TLineLayouts {
public:
    void Reset(QByteArrayView bytes, documents::TTextEncoding encoding, const TLineIndex* lines);
    // 0 for no wrap. The lines kept are broken again when next asked for.
    void SetWrapWidth(qreal width);
    void SetFont(const QFont& font);
    // Drops every kept layout; they are made again when next asked for.
    void Forget();

    std::shared_ptr<const TLineLayout> Layout(qsizetype line);
    // The line's decoded text, without laying it out when it is not kept.
    QString Text(qsizetype line) const;
    // The line's code units; a line longer than a piece is laid out to count them.
    qsizetype Length(qsizetype line);
    QString Decode(QByteArrayView bytes) const { return DecodeBytes(bytes, FEncoding); }
    // The line's rows, all found; 1 without wrap.
    qsizetype RowCount(qsizetype line) { return FWrapWidth > 0 ? Layout(line)->RowCount() : 1; }
    bool HasRow(qsizetype line, qsizetype row) { return row == 0 || (FWrapWidth > 0 && Layout(line)->HasRow(row)); }
    bool Wrapping() const { return FWrapWidth > 0; }
    TAdvanceCache& Advances() { return FAdvances; }

private:
    std::shared_ptr<TLineLayout> Make(qsizetype line);

    QByteArrayView FBytes;
    documents::TTextEncoding FEncoding = documents::TTextEncoding::Cp949;
    const TLineIndex* FLines = nullptr;
    qreal FWrapWidth = 0;
    TAdvanceCache FAdvances{QFont()};
    std::unordered_map<qsizetype, std::shared_ptr<const TLineLayout>> FKept;
    qsizetype FKeptUnits = 0;
};

// The character offset where each line starts, a line break counting as one character, worked
// out only as far as asked, a block of lines decoded at a time.
class TCharOffsets {
public:
    void Reset(TLineLayouts* layouts, const TLineIndex* lines);
    qsizetype LineStart(qsizetype line);
    // The line's characters without its break.
    qsizetype LineLength(qsizetype line) { return LineStart(line + 1) - LineStart(line) - 1; }
    // The line that holds offset; a line's break belongs to it.
    qsizetype LineAt(qsizetype offset);
    qsizetype Count();

private:
    void ExtendBlock();

    TLineLayouts* FLayouts = nullptr;
    const TLineIndex* FLines = nullptr;
    std::vector<qsizetype> FStarts{0}; // of the lines known so far, and where the next one starts
};

} // namespace kelvo::window
