#include "view/TextRows.h"

#include "DocumentText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kelvo::window {

namespace {

constexpr qsizetype MarkSpacing = 4096;
// Layouts kept before the oldest are dropped: lines, and code units over all of them.
constexpr std::size_t KeptLines = 4096;
constexpr qsizetype KeptUnits = qsizetype(32) << 20;

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Bits for the 64 bytes at data: where a line ends, that is an LF, or a CR whose next byte
// (nextIsLf for the byte after the 64) is no LF.
#ifdef __SSE2__
std::uint64_t LineEndMask(const char* data, bool nextIsLf)
{
    std::uint64_t cr = 0;
    std::uint64_t lf = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * part));
        cr |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r'))))) << (16 * part);
        lf |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))))) << (16 * part);
    }
    return lf | (cr & ~(lf >> 1 | std::uint64_t(nextIsLf) << 63));
}
#endif

} // namespace

TLineIndex::TLineIndex(QByteArrayView bytes) : FBytes(bytes)
{
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    // A guess at the lines: room that is never used costs address space only.
    FLowStarts.reserve(std::size_t(size / 32 + 1));
    qsizetype start = 0; // of the line being read
    qsizetype longest = -1;
    const auto lineEnds = [&](qsizetype at) {
        if (at + 1 - start > longest) {
            longest = at + 1 - start;
            FLongest = Count() - 1;
        }
        start = at + 1;
        Add(start);
    };
    const auto isLf = [&](qsizetype at) { return at < size && data[at] == '\n'; };
    qsizetype i = 0;
#ifdef __SSE2__
    for (; i + 64 <= size; i += 64)
        for (std::uint64_t mask = LineEndMask(data + i, isLf(i + 64)); mask; mask &= mask - 1)
            lineEnds(i + std::countr_zero(mask));
#endif
    for (; i < size; ++i)
        if (data[i] == '\n' || (data[i] == '\r' && !isLf(i + 1)))
            lineEnds(i);
    if (size - start > longest)
        FLongest = Count() - 1;
}

void TLineIndex::AddHighSteps(qsizetype start)
{
    while (start >> 32 > qsizetype(FHighSteps.size()))
        FHighSteps.push_back(Count());
}

TSpan TLineIndex::Line(qsizetype line) const
{
    const qsizetype start = Start(line);
    if (line + 1 == Count())
        return {start, FBytes.size()};
    const qsizetype next = Start(line + 1);
    const bool crlf = next - 2 >= start && FBytes[next - 2] == '\r' && FBytes[next - 1] == '\n';
    return {start, next - (crlf ? 2 : 1)};
}

QByteArrayView TLineIndex::LineBytes(qsizetype line) const
{
    const TSpan span = Line(line);
    return FBytes.sliced(span.start, span.end - span.start);
}

QByteArrayView TLineIndex::Block(qsizetype first, qsizetype last) const
{
    const qsizetype start = Start(first);
    const qsizetype end = last < Count() ? Start(last) : FBytes.size();
    return FBytes.sliced(start, end - start);
}

void TLineLayout::BreakAt(qreal width, TAdvanceCache* advances)
{
    FWrapWidth = width;
    FAdvances = advances;
    FRowStarts.assign(1, 0);
    FBreaker.reset();
    if (width > 0)
        FBreaker.emplace(width);
}

bool TLineLayout::FindRow() const
{
    if (!FBreaker)
        return false;
    const qsizetype start = FBreaker->Next(text, *FAdvances);
    if (start < 0) {
        FBreaker.reset();
        return false;
    }
    FRowStarts.push_back(start);
    return true;
}

bool TLineLayout::HasRow(qsizetype row) const
{
    while (qsizetype(FRowStarts.size()) <= row)
        if (!FindRow())
            return false;
    return true;
}

qsizetype TLineLayout::RowCount() const
{
    while (FindRow()) {}
    return qsizetype(FRowStarts.size());
}

TSpan TLineLayout::Row(qsizetype row) const
{
    return {FRowStarts[row], HasRow(row + 1) ? FRowStarts[row + 1] : text.Size()};
}

qsizetype TLineLayout::RowOf(qsizetype column) const
{
    while (FRowStarts.back() <= column && FindRow()) {}
    return std::upper_bound(FRowStarts.begin() + 1, FRowStarts.end(), column) - FRowStarts.begin() - 1;
}

void TLineLayout::MeasureTo(qsizetype column, qreal x) const
{
    qsizetype i = FMeasured.offset;
    qreal at = FMeasured.x;
    qsizetype nextMark = (FMarks.empty() ? 0 : FMarks.back().offset) + MarkSpacing;
    while (text.Has(i) && (i < column || at <= x)) {
        if (i >= nextMark) {
            FMarks.push_back({i, at});
            nextMark = i + MarkSpacing;
        }
        const QStringView piece = text.PieceFrom(i);
        const qsizetype from = i;
        i += FAdvances->AddKnown(piece.first(std::min(piece.size(), nextMark - i)), at,
            [&](qsizetype k, char16_t, qreal sum, qreal) { return from + k < column || sum <= x; });
        // Where the common units stop: one of another kind, a mark, or the piece's end.
        if (text.Has(i) && i < nextMark && (i < column || at <= x)) {
            at += FAdvances->Advance(text, i, at);
            i += TAdvanceCache::Length(text, i);
        }
    }
    FMeasured = {i, at};
}

qreal TLineLayout::Width() const
{
    MeasureTo(std::numeric_limits<qsizetype>::max(), std::numeric_limits<qreal>::max());
    return FMeasured.x;
}

TMark TLineLayout::StartBefore(qreal x) const
{
    MeasureTo(0, x);
    const auto after
        = std::upper_bound(FMarks.begin(), FMarks.end(), x, [](qreal x, const TMark& mark) { return x < mark.x; });
    return after == FMarks.begin() ? TMark{} : *(after - 1);
}

TMark TLineLayout::MarkBefore(qsizetype column) const
{
    MeasureTo(column, -1);
    const auto after = std::upper_bound(
        FMarks.begin(), FMarks.end(), column, [](qsizetype column, const TMark& mark) { return column < mark.offset; });
    return after == FMarks.begin() ? TMark{} : *(after - 1);
}

qsizetype TRowBreaker::Next(const TLineText& text, TAdvanceCache& advances)
{
    while (text.Has(FAt)) {
        // Units that fit and need no more than adding their widths, summed in a loop of their own.
        const qsizetype from = FAt;
        FAt += advances.AddKnown(text.PieceFrom(FAt), FX, [&](qsizetype k, char16_t unit, qreal x, qreal advance) {
            if (x + advance > FWidth)
                return false;
            if (IsSpace(unit))
                FAfterSpace = from + k + 1;
            return true;
        });
        if (!text.Has(FAt))
            break;
        const qreal advance = advances.Advance(text, FAt, FX);
        if (FX + advance > FWidth && FAt > FStart && !IsSpace(text[FAt])) {
            FStart = FAfterSpace > FStart ? FAfterSpace : FAt;
            FAfterSpace = -1;
            // The part carried to the new row holds no space, so each unit is measured at most twice.
            FX = 0;
            for (qsizetype j = FStart; j < FAt; j += TAdvanceCache::Length(text, j))
                FX += advances.Advance(text, j, FX);
            return FStart;
        }
        FX += advance;
        FAt += TAdvanceCache::Length(text, FAt);
        if (IsSpace(text[FAt - 1]))
            FAfterSpace = FAt;
    }
    return -1;
}

void TLineLayouts::Reset(QByteArrayView bytes, documents::TTextEncoding encoding, const TLineIndex* lines)
{
    FBytes = bytes;
    FEncoding = encoding;
    FLines = lines;
    Forget();
}

void TLineLayouts::SetWrapWidth(qreal width)
{
    FWrapWidth = width;
}

void TLineLayouts::SetFont(const QFont& font)
{
    FAdvances = TAdvanceCache(font);
    Forget();
}

void TLineLayouts::Forget()
{
    FKept.clear();
    FKeptUnits = 0;
}

std::shared_ptr<const TLineLayout> TLineLayouts::Layout(qsizetype line)
{
    if (const auto kept = FKept.find(line); kept != FKept.end()) {
        if (kept->second->WrapWidth() == FWrapWidth)
            return kept->second;
        // Decoded and measured already: only the rows are made again, on a copy, since the
        // layout handed out before stays as it was.
        auto rewrapped = std::make_shared<TLineLayout>(*kept->second);
        rewrapped->BreakAt(FWrapWidth, &FAdvances);
        kept->second = rewrapped;
        return rewrapped;
    }
    std::shared_ptr<TLineLayout> layout = Make(line);
    // A line of one piece is decoded whole here; a longer one keeps a few pieces at most, counted
    // as its first.
    layout->text.Has(0);
    const qsizetype units = layout->text.KeptUnits();
    if (FKept.size() >= KeptLines || FKeptUnits + units > KeptUnits)
        Forget();
    FKept.emplace(line, layout);
    FKeptUnits += units;
    return layout;
}

QString TLineLayouts::Text(qsizetype line) const
{
    if (const auto kept = FKept.find(line); kept != FKept.end())
        return kept->second->text.Mid(0, kept->second->text.Size());
    return Decode(FLines->LineBytes(line));
}

qsizetype TLineLayouts::Length(qsizetype line)
{
    const QByteArrayView bytes = FLines->LineBytes(line);
    return bytes.size() > TLineText::PieceBytes ? Layout(line)->text.Size() : Decode(bytes).size();
}

std::shared_ptr<TLineLayout> TLineLayouts::Make(qsizetype line)
{
    auto layout = std::make_shared<TLineLayout>();
    layout->text = TLineText(FLines->LineBytes(line), FEncoding);
    layout->BreakAt(FWrapWidth, &FAdvances);
    return layout;
}

void TCharOffsets::Reset(TLineLayouts* layouts, const TLineIndex* lines)
{
    FLayouts = layouts;
    FLines = lines;
    FStarts.assign(1, 0);
}

qsizetype TCharOffsets::LineStart(qsizetype line)
{
    while (qsizetype(FStarts.size()) <= line)
        ExtendBlock();
    return FStarts[line];
}

qsizetype TCharOffsets::LineAt(qsizetype offset)
{
    while (qsizetype(FStarts.size()) <= FLines->Count() && FStarts.back() <= offset)
        ExtendBlock();
    const auto after = std::upper_bound(FStarts.begin(), FStarts.begin() + FLines->Count(), offset);
    return after - FStarts.begin() - 1;
}

qsizetype TCharOffsets::Count()
{
    // The last line has no break after it.
    return LineStart(FLines->Count()) - 1;
}

// Decodes the next lines, about a block of bytes, at once; line breaks decode to themselves in
// both encodings, so the lines' lengths are read off between them. Where that does not match the
// lines, each line is decoded by itself. A line longer than a block is counted by itself, a piece
// at a time.
void TCharOffsets::ExtendBlock()
{
    constexpr qsizetype blockBytes = 1 << 20;
    const qsizetype first = qsizetype(FStarts.size()) - 1;
    if (FLines->LineBytes(first).size() > blockBytes) {
        FStarts.push_back(FStarts.back() + FLayouts->Length(first) + 1);
        return;
    }
    qsizetype last = first + 1;
    for (qsizetype bytes = 0; last < FLines->Count() && bytes < blockBytes; ++last) {
        const qsizetype lineBytes = FLines->LineBytes(last).size();
        if (lineBytes > blockBytes)
            break;
        bytes += lineBytes + 2;
    }
    const QString text = FLayouts->Decode(FLines->Block(first, last));
    std::vector<qsizetype> lengths;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lengths.push_back(i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (last == FLines->Count())
        lengths.push_back(text.size() - start);
    if (qsizetype(lengths.size()) != last - first) {
        lengths.clear();
        for (qsizetype line = first; line < last; ++line)
            lengths.push_back(FLayouts->Length(line));
    }
    for (const qsizetype length : lengths)
        FStarts.push_back(FStarts.back() + length + 1);
}

} // namespace kelvo::window
