#pragma once
// The rows of a text for a view that draws only what is visible: lines found once, rows broken
// at a width, line widths and places along long lines, all from cached advances.

#include "AdvanceCache.h"

#include <QString>

#include <vector>

namespace kelvo::window {

// A stretch text[start, end) of a text.
struct TSpan {
    qsizetype start = 0;
    qsizetype end = 0;
};

// The lines of text without their breaks; CR LF, a lone CR and a lone LF each end a line.
// An empty text, and a text ending in a break, end with an empty line.
std::vector<TSpan> SplitLines(const QString& text);

// Rows of at most width each, for every line in turn: a row breaks after its last space where
// it has one, else before the character that does not fit; a row holds at least one code point.
std::vector<TSpan> WrapLines(const QString& text, const std::vector<TSpan>& lines, qreal width,
                             TAdvanceCache& advances);

// A code point boundary within a row and its x from the start of the row.
struct TMark {
    qsizetype offset = 0;
    qreal x = 0;
};

// The widest line and a mark every few thousand code units along each line, so that a row can
// be measured from near the place in view instead of from its start.
struct TLineWidths {
    qreal widest = 0;
    std::vector<TMark> marks;

    // The last mark in row at or before x; the row's start when there is none.
    TMark StartBefore(TSpan row, qreal x) const;
};

TLineWidths MeasureLines(const QString& text, const std::vector<TSpan>& lines, TAdvanceCache& advances);

} // namespace kelvo::window
