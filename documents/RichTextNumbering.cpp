#include "RichTextNumbering.h"

#include <algorithm>
#include <array>

namespace kelvo::documents {

namespace {

QString Roman(qint64 number)
{
    struct Digit {
        int value;
        const char* text;
    };
    constexpr std::array digits = {
        Digit{1000, "m"}, Digit{900, "cm"}, Digit{500, "d"}, Digit{400, "cd"}, Digit{100, "c"},
        Digit{90, "xc"},  Digit{50, "l"},   Digit{40, "xl"}, Digit{10, "x"},   Digit{9, "ix"},
        Digit{5, "v"},    Digit{4, "iv"},   Digit{1, "i"},
    };
    QString text;
    for (const Digit& digit : digits) {
        for (; number >= digit.value; number -= digit.value)
            text += QLatin1StringView(digit.text);
    }
    return text;
}

// a … z, then aa … zz, and so on, as word processors count past z.
QString Letters(qint64 number)
{
    const qsizetype repeats = qsizetype((number - 1) / 26 + 1);
    return QString(repeats, QChar(char16_t(u'a' + (number - 1) % 26)));
}

} // namespace

void RichTextNumbering::applyWord(std::string_view name, std::optional<int> value)
{
    struct StyleWord {
        std::string_view word;
        Style style;
    };
    static constexpr std::array styleWords = {
        StyleWord{"pndec", Style::Decimal},        StyleWord{"pnucrm", Style::UpperRoman},
        StyleWord{"pnlcrm", Style::LowerRoman},    StyleWord{"pnucltr", Style::UpperLetter},
        StyleWord{"pnlcltr", Style::LowerLetter},  StyleWord{"pnlvlblt", Style::Bullet},
    };
    m_paragraph.given = true;
    if (name == "pnstart" && value)
        m_paragraph.start = *value;
    else if (const auto style = std::ranges::find(styleWords, name, &StyleWord::word); style != styleWords.end())
        m_paragraph.style = style->style;
}

std::optional<QString> RichTextNumbering::endParagraph()
{
    const Description paragraph = std::exchange(m_paragraph, Description{});
    const int list = std::exchange(m_list, 0);
    if (!paragraph.given)
        return std::nullopt;
    if (paragraph.style == Style::Bullet)
        return paragraph.symbolFont || paragraph.before.trimmed().isEmpty() ? QStringLiteral("\u2022") : paragraph.before;
    const auto last = m_lastNumbers.find(list);
    const qint64 number = last == m_lastNumbers.end() ? paragraph.start : last->second + 1;
    m_lastNumbers[list] = number;
    return paragraph.before + NumberText(paragraph.style, number) + paragraph.after;
}

QString RichTextNumbering::NumberText(Style style, qint64 number)
{
    // Roman numerals and letters count from 1; anything else is shown as a plain number.
    if (number < 1 || number > 3999)
        style = Style::Decimal;
    switch (style) {
    case Style::UpperRoman:
        return Roman(number).toUpper();
    case Style::LowerRoman:
        return Roman(number);
    case Style::UpperLetter:
        return Letters(number).toUpper();
    case Style::LowerLetter:
        return Letters(number);
    default:
        return QString::number(number);
    }
}

} // namespace kelvo::documents
