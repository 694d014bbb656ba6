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
    void Define(int font);
    void SetCharset(int charset);
    void SetCodePage(int codePage);
    void AddNameByte(char byte);

    // The code page of the font's bytes: its \cpgN, else its character set's, else the
    // document's (a font not in the table, the default character set, an unknown one).
    int CodePage(int font, int documentCodePage) const;
    // A symbol font (character set 2, or Symbol, Wingdings, ... by name): its bytes are
    // pictures such as bullets, not the letters of any code page.
    bool IsSymbol(int font) const;

private:
    struct TFont {
        int charset = -1;
        int codePage = 0;
        std::string name;
        bool named = false; // the name's ';' came
    };

    const TFont* Find(int font) const;

    std::map<int, TFont> FFonts;
    TFont* FDefined = nullptr;
};

} // namespace kelvo::documents
