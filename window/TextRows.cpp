/*
 * Cuts a text into spans of code unit offsets, first at line breaks, then at a width, and measures
 * the lines. The spans from the split feed both wrapping and measuring, and must be used with the
 * very text they came from. Widths are summed from advances, each asked for with the x reached so
 * far, so a row is walked from its left edge.
 */
#include "TextRows.h"

#include <algorithm>

namespace kelvo::window {

namespace {

constexpr qsizetype MarkSpacing = 4096;

bool IsSpace(QChar c) { return c == u' ' || c == u'\t'; }

// Breaks one line into rows, appending them.
void WrapLine(const QString& text, TSpan line, qreal width, TAdvanceCache& advances,
              std::vector<TSpan>& rows)
{
    qsizetype start = line.start;
    qsizetype afterSpace = -1; // where the row may break, -1 while it holds no space
    qreal x = 0;
    for (qsizetype i = line.start; i < line.end;) {
        const qreal advance = advances.Advance(text, i, x);
        // A space never moves to a new row for want of room; it hangs past the width. Without i >
        // start, a character wider than the width would add empty rows forever. At width 35 with
        // letters 10 wide, "abcd" breaks before d, as 30 + 10 > 35.
        if (x + advance > width && i > start && !IsSpace(text[i])) {
            const qsizetype breakAt = afterSpace > start ? afterSpace : i;
            rows.push_back({start, breakAt});
            start = breakAt;
            afterSpace = -1;
            // The part carried to the new row holds no space, so each unit is measured at most twice.
            x = 0;
            for (qsizetype j = start; j < i; j += TAdvanceCache::Length(text, j))
                x += advances.Advance(text, j, x);
            continue;
        }
        x += advance;
        i += TAdvanceCache::Length(text, i);
        if (IsSpace(text[i - 1]))
            afterSpace = i;
    }
    rows.push_back({start, line.end});
}

} // namespace

std::vector<TSpan> SplitLines(const QString& text)
{
    std::vector<TSpan> lines;
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        if (unit != u'\n' && unit != u'\r')
            continue;
        lines.push_back({start, i});
        // Skips the LF of a CR LF, which would otherwise end a second, empty line: "a\r\nb" gives
        // {0, 1} and {3, 4}.
        if (unit == u'\r' && i + 1 < size && units[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.push_back({start, size});
    return lines;
}

std::vector<TSpan> WrapLines(const QString& text, const std::vector<TSpan>& lines, qreal width,
                             TAdvanceCache& advances)
{
    std::vector<TSpan> rows;
    rows.reserve(lines.size());
    for (const TSpan& line : lines)
        WrapLine(text, line, width, advances, rows);
    return rows;
}

TLineWidths MeasureLines(const QString& text, const std::vector<TSpan>& lines, TAdvanceCache& advances)
{
    TLineWidths widths;
    for (const TSpan& line : lines) {
        qreal x = 0;
        qsizetype nextMark = line.start + MarkSpacing;
        for (qsizetype i = line.start; i < line.end; i += TAdvanceCache::Length(text, i)) {
            // Tested with >= because a code point of two units can step over the exact offset:
            // from 4095 to 4097, say.
            if (i >= nextMark) {
                widths.marks.push_back({i, x});
                nextMark = i + MarkSpacing;
            }
            x += advances.Advance(text, i, x);
        }
        widths.widest = std::max(widths.widest, x);
    }
    return widths;
}

TMark TLineWidths::StartBefore(TSpan row, qreal x) const
{
    const auto byOffset = [](const TMark& mark, qsizetype offset) { return mark.offset < offset; };
    const auto first = std::lower_bound(marks.begin(), marks.end(), row.start, byOffset);
    const auto last = std::lower_bound(first, marks.end(), row.end, byOffset);
    // With marks in the row at x 30000 and 60000, an x of 45000 gives the first and 20000 the
    // row's start.
    const auto after = std::upper_bound(first, last, x, [](qreal x, const TMark& mark) { return x < mark.x; });
    return after == first ? TMark{row.start, 0} : *(after - 1);
}

} // namespace kelvo::window
