#pragma once
// Paragraph numbers that a document describes ({\*\pn ...}: style, start, text around the
// number) rather than writing them out, as AbiWord does for numbered lists.

#include <QString>
#include <map>
#include <optional>
#include <string_view>

namespace kelvo::documents {

class RichTextNumbering {
public:
    // The words of a description: \pnstartN, \pndec, \pnucrm, \pnlcrm, \pnucltr, \pnlcltr,
    // \pnlvlblt; others are ignored.
    void applyWord(std::string_view name, std::optional<int> value);
    // The texts of {\pntxtb ...} and {\pntxta ...}.
    void addTextBefore(QStringView text) { m_paragraph.before += text; }
    void addTextAfter(QStringView text) { m_paragraph.after += text; }
    // Whether the font of the description's texts (\pnfN) draws symbols: a bullet in one is
    // shown as "•".
    void setSymbolFont(bool symbol) { m_paragraph.symbolFont = symbol; }
    // \lsN: the list the paragraph belongs to, numbered on its own.
    void setList(int list) { m_list = list; }

    // At the end of a paragraph: its label when it has a description ("1.", "iv)", "•"),
    // counted within its list; then the next paragraph starts without one.
    std::optional<QString> endParagraph();

private:
    enum class Style { Decimal, UpperRoman, LowerRoman, UpperLetter, LowerLetter, Bullet };

    struct Description {
        bool given = false;
        Style style = Style::Decimal;
        int start = 1;
        bool symbolFont = false;
        QString before;
        QString after;
    };

    static QString NumberText(Style style, qint64 number);

    Description m_paragraph;
    int m_list = 0;
    std::map<int, qint64> m_lastNumbers; // by list; counted past the largest start value without overflow
};

} // namespace kelvo::documents
