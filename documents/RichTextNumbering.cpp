/*
 * Gathers the description of the current paragraph from its words and texts, and at the
 * paragraph's end turns it into a label. The description and the list number last for one
 * paragraph, so they must be set before EndParagraph; the last number of each list is kept across
 * paragraphs. NumberText, which the notes use too, writes a number in its style.
 */
#include "RichTextNumbering.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kelvo::documents {

namespace {

std::u16string Roman(std::int64_t number)
{
    struct TDigit {
        int value;
        const char* text;
    };
    // In falling order, with the subtractive pairs as digits of their own, so taking the largest
    // that fits is enough: 1994 gives m, cm, xc, iv.
    constexpr std::array digits = {
        TDigit{1000, "m"},
        TDigit{900, "cm"},
        TDigit{500, "d"},
        TDigit{400, "cd"},
        TDigit{100, "c"},
        TDigit{90, "xc"},
        TDigit{50, "l"},
        TDigit{40, "xl"},
        TDigit{10, "x"},
        TDigit{9, "ix"},
        TDigit{5, "v"},
        TDigit{4, "iv"},
        TDigit{1, "i"},
    };
    std::u16string text;
    for (const TDigit& digit : digits) {
        for (; number >= digit.value; number -= digit.value)
            text.append(digit.text, digit.text + std::char_traits<char>::length(digit.text));
    }
    return text;
}

// a … z, then aa … zz, and so on, as word processors count past z.
std::u16string Letters(std::int64_t number)
{
    // Counted from 1: 28 gives 27 / 26 + 1 = 2 letters at offset 27 % 26 = 1, so "bb".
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

void TRichTextNumbering::ApplyWord(std::string_view name, std::optional<int> value)
{
    struct TStyleWord {
        std::string_view word;
        TNumberStyle style;
    };
    static constexpr std::array styleWords = {
        TStyleWord{"pndec", TNumberStyle::Decimal},
        TStyleWord{"pnucrm", TNumberStyle::UpperRoman},
        TStyleWord{"pnlcrm", TNumberStyle::LowerRoman},
        TStyleWord{"pnucltr", TNumberStyle::UpperLetter},
        TStyleWord{"pnlcltr", TNumberStyle::LowerLetter},
    };
    // Set even by a word that is ignored below; texts alone do not make a description.
    FParagraph.given = true;
    if (name == "pnstart" && value)
        FParagraph.start = *value;
    else if (name == "pnlvlblt")
        FParagraph.bullet = true;
    else if (const auto style = std::ranges::find(styleWords, name, &TStyleWord::word); style != styleWords.end())
        FParagraph.style = style->style;
}

std::optional<std::u16string> TRichTextNumbering::EndParagraph()
{
    // Both are reset before any return, so that nothing carries over into the next paragraph.
    const TDescription paragraph = std::exchange(FParagraph, TDescription{});
    const int list = std::exchange(FList, 0);
    if (!paragraph.given)
        return std::nullopt;
    // Returns ahead of the counting: a bullet between two numbered paragraphs leaves the list's
    // number as it was.
    if (paragraph.bullet)
        return paragraph.symbolFont || IsBlank(paragraph.before) ? u"\u2022" : paragraph.before;
    const auto last = FLastNumbers.find(list);
    // The start counts only for a list's first number: with a start of 5, the next paragraph gets
    // 6 even if it states 5 again. Paragraphs without a list share list 0.
    const std::int64_t number = last == FLastNumbers.end() ? paragraph.start : last->second + 1;
    FLastNumbers[list] = number;
    return paragraph.before + NumberText(paragraph.style, number) + paragraph.after;
}

std::u16string NumberText(TNumberStyle style, std::int64_t number)
{
    // Must precede the switch: for 0, Letters and Symbols would take a negative remainder, and
    // Roman would return no text.
    if (number < 1 || number > 3999)
        style = TNumberStyle::Decimal;
    switch (style) {
    case TNumberStyle::UpperRoman:
        return UpperCase(Roman(number));
    case TNumberStyle::LowerRoman:
        return Roman(number);
    case TNumberStyle::UpperLetter:
        return UpperCase(Letters(number));
    case TNumberStyle::LowerLetter:
        return Letters(number);
    case TNumberStyle::Symbols:
        return Symbols(number);
    default:
        return DecimalText(number);
    }
}

} // namespace kelvo::documents
