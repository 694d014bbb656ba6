/*
 * Measures the widths that Advance does not find in its pages: MeasureBmp fills those pages, while
 * SurrogateAdvance keeps pairs in a hash and measures lone surrogates each time.
 */
#include "view/AdvanceCache.h"

#include <algorithm>

namespace {

// Has to be negative, because 0 is a known width, that of control characters.
constexpr qreal Unmeasured = -1;
constexpr int TabColumns = 8;

} // namespace

TAdvanceCache::TAdvanceCache(const QFont& font) : FMetrics(font), FTabStop(TabColumns * FMetrics.averageCharWidth())
{
    // Advance divides by the tab stop, so it must be above zero.
    if (FTabStop <= 0)
        FTabStop = TabColumns;
}

qreal TAdvanceCache::MeasureBmp(char16_t unit)
{
    // The high byte picks the page and the low byte the entry: U+AC05 is entry 5 of page 0xAC.
    std::unique_ptr<qreal[]>& page = FBmp[unit >> 8];
    if (!page) {
        page = std::make_unique<qreal[]>(256);
        std::fill_n(page.get(), 256, Unmeasured);
    }
    return page[unit & 0xff] = IsControl(unit) ? 0 : FMetrics.horizontalAdvance(QString(QChar(unit)));
}

// A lone surrogate is drawn as whatever the font shows for it and measured alike.
qreal TAdvanceCache::SurrogateAdvance(const kelvo::window::TLineText& text, qsizetype i)
{
    if (Length(text, i) == 1)
        return FMetrics.horizontalAdvance(text.Mid(i, 1));
    const char32_t codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
    auto known = FBeyondBmp.constFind(codePoint);
    if (known != FBeyondBmp.constEnd())
        return *known;
    return FBeyondBmp[codePoint] = FMetrics.horizontalAdvance(text.Mid(i, 2));
}
