#include "RichTextNumbering.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kelvo::documents {

namespace {

std::u16string Roman(std::int64_t number)
{
    struct Digit {
        int value;
        const char* text;
    };
    constexpr std::array digits = {
        Digit{1000, "m"},
        Digit{900, "cm"},
        Digit{500, "d"},
        Digit{400, "cd"},
        Digit{100, "c"},
        Digit{90, "xc"},
        Digit{50, "l"},
        Digit{40, "xl"},
        Digit{10, "x"},
        Digit{9, "ix"},
        Digit{5, "v"},
        Digit{4, "iv"},
        Digit{1, "i"},
    };
    std::u16string text;
    for (const Digit& digit : digits) {
        for (; number >= digit.value; number -= digit.value)
            text.append(digit.text, digit.text + std::char_traits<char>::length(digit.text));
    }
    return text;
}

// a … z, then aa … zz, and so on, as word processors count past z.
std::u16string Letters(std::int64_t number)
{
    return std::u16string(std::size_t((number - 1) / 26 + 1), char16_t(u'a' + (number - 1) % 26));
}

// *, †, ‡, §, then each doubled, tripled..., as footnotes are marked in the Chicago style.
std::u16string Symbols(std::int64_t number)
{
    constexpr char16_t symbols[] = u"*\u2020\u2021\u00A7";
    return std::u16string(std::size_t((number - 1) / 4 + 1), symbols[(number - 1) % 4]);
}

std::u16string UpperCase(std::u16string text)
{
    for (char16_t& c : text)
        c = c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
    return text;
}

bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\u00A0' || c == u'\u3000'
        || (c >= u'\u2000' && c <= u'\u200A');
}

} // namespace

std::u16string DecimalText(std::int64_t number)
{
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

bool IsBlank(std::u16string_view text)
{
    return std::ranges::all_of(text, IsWhiteSpace);
}

void RichTextNumbering::applyWord(std::string_view name, std::optional<int> value)
{
    struct StyleWord {
        std::string_view word;
        NumberStyle style;
    };
    static constexpr std::array styleWords = {
        StyleWord{"pndec", NumberStyle::Decimal},
        StyleWord{"pnucrm", NumberStyle::UpperRoman},
        StyleWord{"pnlcrm", NumberStyle::LowerRoman},
        StyleWord{"pnucltr", NumberStyle::UpperLetter},
        StyleWord{"pnlcltr", NumberStyle::LowerLetter},
    };
    m_paragraph.given = true;
    if (name == "pnstart" && value)
        m_paragraph.start = *value;
    else if (name == "pnlvlblt")
        m_paragraph.bullet = true;
    else if (const auto style = std::ranges::find(styleWords, name, &StyleWord::word); style != styleWords.end())
        m_paragraph.style = style->style;
}

std::optional<std::u16string> RichTextNumbering::endParagraph()
{
    const Description paragraph = std::exchange(m_paragraph, Description{});
    const int list = std::exchange(m_list, 0);
    if (!paragraph.given)
        return std::nullopt;
    if (paragraph.bullet)
        return paragraph.symbolFont || IsBlank(paragraph.before) ? u"\u2022" : paragraph.before;
    const auto last = m_lastNumbers.find(list);
    const std::int64_t number = last == m_lastNumbers.end() ? paragraph.start : last->second + 1;
    m_lastNumbers[list] = number;
    return paragraph.before + NumberText(paragraph.style, number) + paragraph.after;
}

std::u16string NumberText(NumberStyle style, std::int64_t number)
{
    if (number < 1 || number > 3999)
        style = NumberStyle::Decimal;
    switch (style) {
    case NumberStyle::UpperRoman:
        return UpperCase(Roman(number));
    case NumberStyle::LowerRoman:
        return Roman(number);
    case NumberStyle::UpperLetter:
        return UpperCase(Letters(number));
    case NumberStyle::LowerLetter:
        return Letters(number);
    case NumberStyle::Symbols:
        return Symbols(number);
    default:
        return DecimalText(number);
    }
}

} // namespace kelvo::documents
