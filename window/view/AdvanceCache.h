#pragma once
// TAdvanceCache: the width of each code point in one font, measured once, so that the width
// of any stretch of text is a sum that needs no text layout.

#include "view/LineText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QtMath>

#include <array>
#include <memory>

class TAdvanceCache {
public:
    explicit TAdvanceCache(const QFont& font);

    // Control characters other than the tab take no room and are not drawn.
    static bool IsControl(char16_t unit) { return unit < 0x20 || (unit >= 0x7f && unit < 0xa0); }
    // Code units of the code point at text[i]: 2 for a surrogate pair, else 1.
    static qsizetype Length(const kelvo::window::TLineText& text, qsizetype i)
    {
        return text[i].isHighSurrogate() && text.Has(i + 1) && text[i + 1].isLowSurrogate() ? 2 : 1;
    }

    // Width of the code point at text[i] that starts x from the start of its row; a tab
    // reaches the next multiple of eight average character widths.
    qreal Advance(const kelvo::window::TLineText& text, qsizetype i, qreal x)
    {
        const char16_t unit = text[i].unicode();
        if (unit == u'\t')
            return FTabStop * (qFloor(x / FTabStop) + 1) - x;
        if (QChar::isSurrogate(unit))
            return SurrogateAdvance(text, i);
        const qreal* page = FBmp[unit >> 8].get();
        const qreal known = page ? page[unit & 0xff] : -1;
        return known >= 0 ? known : MeasureBmp(unit);
    }

    // Adds to x the widths of the units from the first on while each is one measured before, no
    // tab and no surrogate, and takes(i, unit, x, its width) holds; gives how many were added. A
    // loop without calls, for long lines read whole.
    template <typename Takes>
    qsizetype AddKnown(QStringView units, qreal& x, Takes takes) const
    {
        qreal sum = x;
        qsizetype i = 0;
        for (; i < units.size(); ++i) {
            const char16_t unit = units[i].unicode();
            const qreal* page = FBmp[unit >> 8].get();
            const qreal advance = page ? page[unit & 0xff] : -1;
            if (unit == u'\t' || QChar::isSurrogate(unit) || advance < 0 || !takes(i, unit, sum, advance))
                break;
            sum += advance;
        }
        x = sum;
        return i;
    }

private:
    qreal MeasureBmp(char16_t unit);
    qreal SurrogateAdvance(const kelvo::window::TLineText& text, qsizetype i);

    QFontMetricsF FMetrics;
    qreal FTabStop;
    // Pages of 256 code points, made when one of them is first measured; negative until measured.
    std::array<std::unique_ptr<qreal[]>, 256> FBmp;
    QHash<char32_t, qreal> FBeyondBmp;
};
