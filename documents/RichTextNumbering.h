#pragma once
// Paragraph numbers that a document describes ({\*\pn ...}: style, start, text around the
// number) rather than writing them out, as AbiWord does for numbered lists.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo::documents {

// How a number is written: 1, I, i, A, a, or the symbols *, †, ‡, § (then ** and so on).
enum class TNumberStyle { Decimal, UpperRoman, LowerRoman, UpperLetter, LowerLetter, Symbols };

// Roman numerals and letters count from 1 to 3999; a number beyond is written in decimal.
std::u16string NumberText(TNumberStyle style, std::int64_t number);
std::u16string DecimalText(std::int64_t number);
// Whether the text is empty or white space only, as a label that holds no number.
bool IsBlank(std::u16string_view text);

class TRichTextNumbering {
public:
    // The words of a description: \pnstartN, \pndec, \pnucrm, \pnlcrm, \pnucltr, \pnlcltr,
    // \pnlvlblt; others are ignored.
    void ApplyWord(std::string_view name, std::optional<int> value);
    // The texts of {\pntxtb ...} and {\pntxta ...}.
    void AddTextBefore(std::u16string_view text) { FParagraph.before += text; }
    void AddTextAfter(std::u16string_view text) { FParagraph.after += text; }
    // Whether the font of the description's texts (\pnfN) draws symbols: a bullet in one is
    // shown as "•".
    void SetSymbolFont(bool symbol) { FParagraph.symbolFont = symbol; }
    // \lsN: the list the paragraph belongs to, numbered on its own.
    void SetList(int list) { FList = list; }

    // At the end of a paragraph: its label when it has a description ("1.", "iv)", "•"),
    // counted within its list; then the next paragraph starts without one.
    std::optional<std::u16string> EndParagraph();

private:
    struct TDescription {
        bool given = false;
        TNumberStyle style = TNumberStyle::Decimal;
        bool bullet = false; // \pnlvlblt: a bullet instead of a number
        int start = 1;
        bool symbolFont = false;
        std::u16string before;
        std::u16string after;
    };

    TDescription FParagraph;
    int FList = 0;
    std::map<int, std::int64_t> FLastNumbers; // by list; counted past the largest start value without overflow
};

} // namespace kelvo::documents
