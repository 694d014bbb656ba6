#include "RichTextFonts.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kelvo::documents {

namespace {

using namespace std::string_view_literals;

constexpr int SymbolCharset = 2;

struct TCharsetCodePage {
    int charset;
    int codePage;
};

// Windows' character sets and the code pages of their bytes. The default character set (1)
// is the system's, which the document states as its own code page.
constexpr std::array CharsetCodePages = {
    TCharsetCodePage{0, 1252},
    TCharsetCodePage{2, 1252},
    TCharsetCodePage{128, 932},
    TCharsetCodePage{129, 949},
    TCharsetCodePage{134, 936},
    TCharsetCodePage{136, 950},
    TCharsetCodePage{161, 1253},
    TCharsetCodePage{162, 1254},
    TCharsetCodePage{163, 1258},
    TCharsetCodePage{177, 1255},
    TCharsetCodePage{178, 1256},
    TCharsetCodePage{186, 1257},
    TCharsetCodePage{204, 1251},
    TCharsetCodePage{222, 874},
    TCharsetCodePage{238, 1250},
};

// Fonts of pictures that documents name without marking them with the symbol character set;
// in lower case, since names are matched without regard to case.
constexpr std::array SymbolFontNames = {
    "symbol"sv,
    "wingdings"sv,
    "webdings"sv,
    "zapf dingbats"sv,
    "zapfdingbats"sv,
    "marlett"sv,
};

// The name without the white space around it, in lower case.
constexpr std::string_view Spaces = " \t\r\n";
std::string Normalized(std::string_view name)
{
    const auto first = name.find_first_not_of(Spaces);
    if (first == std::string_view::npos)
        return {};
    name = name.substr(first, name.find_last_not_of(Spaces) - first + 1);
    std::string lower(name);
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return lower;
}

} // namespace

void TRichTextFonts::Define(int font)
{
    FDefined = &FFonts[font];
}

void TRichTextFonts::SetCharset(int charset)
{
    if (FDefined)
        FDefined->charset = charset;
}

void TRichTextFonts::SetCodePage(int codePage)
{
    if (FDefined)
        FDefined->codePage = codePage;
}

void TRichTextFonts::AddNameByte(char byte)
{
    if (!FDefined || FDefined->named)
        return;
    if (byte == ';')
        FDefined->named = true;
    else
        FDefined->name += byte;
}

int TRichTextFonts::CodePage(int font, int documentCodePage) const
{
    const TFont* entry = Find(font);
    if (!entry)
        return documentCodePage;
    if (entry->codePage > 0)
        return entry->codePage;
    const auto known = std::ranges::find(CharsetCodePages, entry->charset, &TCharsetCodePage::charset);
    return known == CharsetCodePages.end() ? documentCodePage : known->codePage;
}

bool TRichTextFonts::IsSymbol(int font) const
{
    const TFont* entry = Find(font);
    return entry
        && (entry->charset == SymbolCharset
            || std::ranges::any_of(SymbolFontNames,
                [name = Normalized(entry->name)](std::string_view symbol) { return name.starts_with(symbol); }));
}

const TRichTextFonts::TFont* TRichTextFonts::Find(int font) const
{
    const auto found = FFonts.find(font);
    return found == FFonts.end() ? nullptr : &found->second;
}

} // namespace kelvo::documents
