#pragma once
// The font table of a Rich Text Format document: which code page each font's bytes are in,
// and which fonts draw symbols rather than letters.

#include <map>
#include <string>

namespace kelvo::documents {

class TRichTextFonts {
public:
    // The entries of the table, as its control words and name bytes come: \fN starts an
    // entry, \fcharsetN and \cpgN describe it, the bytes up to ';' name it.
    void define(int font);
    void setCharset(int charset);
    void setCodePage(int codePage);
    void addNameByte(char byte);

    // The code page of the font's bytes: its \cpgN, else its character set's, else the
    // document's (a font not in the table, the default character set, an unknown one).
    int codePage(int font, int documentCodePage) const;
    // A symbol font (character set 2, or Symbol, Wingdings, ... by name): its bytes are
    // pictures such as bullets, not the letters of any code page.
    bool isSymbol(int font) const;

private:
    struct TFont {
        int charset = -1;
        int codePage = 0;
        std::string name;
        bool named = false; // the name's ';' came
    };

    const TFont* find(int font) const;

    std::map<int, TFont> m_fonts;
    TFont* m_defined = nullptr;
};

} // namespace kelvo::documents
