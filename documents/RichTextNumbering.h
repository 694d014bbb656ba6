#pragma once
// Paragraph numbers that a document describes ({\*\pn ...}: style, start, text around the
// number) rather than writing them out, as AbiWord does for numbered lists.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo::documents {

std::u16string DecimalText(std::int64_t number);
// Whether the text is empty or white space only, as a label that holds no number.
bool IsBlank(std::u16string_view text);

class RichTextNumbering {
public:
    // The words of a description: \pnstartN, \pndec, \pnucrm, \pnlcrm, \pnucltr, \pnlcltr,
    // \pnlvlblt; others are ignored.
    void applyWord(std::string_view name, std::optional<int> value);
    // The texts of {\pntxtb ...} and {\pntxta ...}.
    void addTextBefore(std::u16string_view text) { m_paragraph.before += text; }
    void addTextAfter(std::u16string_view text) { m_paragraph.after += text; }
    // Whether the font of the description's texts (\pnfN) draws symbols: a bullet in one is
    // shown as "•".
    void setSymbolFont(bool symbol) { m_paragraph.symbolFont = symbol; }
    // \lsN: the list the paragraph belongs to, numbered on its own.
    void setList(int list) { m_list = list; }

    // At the end of a paragraph: its label when it has a description ("1.", "iv)", "•"),
    // counted within its list; then the next paragraph starts without one.
    std::optional<std::u16string> endParagraph();

private:
    enum class Style { Decimal, UpperRoman, LowerRoman, UpperLetter, LowerLetter, Bullet };

    struct Description {
        bool given = false;
        Style style = Style::Decimal;
        int start = 1;
        bool symbolFont = false;
        std::u16string before;
        std::u16string after;
    };

    static std::u16string NumberText(Style style, std::int64_t number);

    Description m_paragraph;
    int m_list = 0;
    std::map<int, std::int64_t> m_lastNumbers; // by list; counted past the largest start value without overflow
};

} // namespace kelvo::documents
