#include "RichText.h"
#include "TextEncoding.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace kelvo::documents {

namespace {

// Code page 949, with the Korean font 굴림 (its name in code page 949 bytes) as the default.
constexpr std::string_view Header = "{\\rtf1\\ansi\\ansicpg949\\deff0\\deflang1042"
                                    "{\\fonttbl{\\f0\\fnil\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}}\r\n"
                                    "\\uc1\\pard\\plain\\f0\\fs20 ";
constexpr std::string_view ParagraphMark = "\\par\r\n";

// A character written as \uN followed by its code-page-949 bytes for readers without
// Unicode, or '?' when code page 949 has none.
struct TUnicodeEscape {
    std::string code;
    std::size_t fallbackLength;
};

TUnicodeEscape EscapeOf(char16_t unit)
{
    const std::string fallback = EncodeCp949(std::u16string_view(&unit, 1)).value_or("?");
    // \uN takes a signed 16-bit number.
    std::string code = "\\u" + std::to_string(int(static_cast<std::int16_t>(unit)));
    for (const char byte : fallback) {
        constexpr char digits[] = "0123456789abcdef";
        const unsigned value = static_cast<unsigned char>(byte);
        code += "\\'";
        code += digits[value >> 4];
        code += digits[value & 0xF];
    }
    return {code, fallback.size()};
}

class TRichTextWriter {
public:
    std::string Write(std::u16string_view text)
    {
        FDocument = Header;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i];
            // A CR LF pair makes one paragraph mark, as does a lone CR or LF.
            if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            WriteUnit(unit);
        }
        FDocument += '}';
        return FDocument;
    }

private:
    void WriteUnit(char16_t unit)
    {
        switch (unit) {
        case u'\r':
        case u'\n':
            FDocument += ParagraphMark;
            break;
        case u'\t':
            // The space ends the control word; without it a following letter would be read as part
            // of its name.
            FDocument += "\\tab ";
            break;
        case u'\\':
        case u'{':
        case u'}':
            FDocument += '\\';
            FDocument += char(unit);
            break;
        default:
            if (unit >= 0x20 && unit < 0x7F)
                FDocument += char(unit);
            else
                WriteEscaped(unit);
        }
    }

    void WriteEscaped(char16_t unit)
    {
        auto cached = FEscapes.find(unit);
        if (cached == FEscapes.end())
            cached = FEscapes.emplace(unit, EscapeOf(unit)).first;
        const TUnicodeEscape& escape = cached->second;
        if (escape.fallbackLength != FFallbackLength) {
            FFallbackLength = escape.fallbackLength;
            // No space is needed after the number, since the escape's own backslash ends it.
            FDocument += "\\uc" + std::to_string(FFallbackLength);
        }
        FDocument += escape.code;
    }

    std::string FDocument;
    std::size_t FFallbackLength = 1;
    std::unordered_map<char16_t, TUnicodeEscape> FEscapes; // a document uses few distinct characters
};

} // namespace

std::string WriteRichText(std::u16string_view text)
{
    return TRichTextWriter().Write(text);
}

} // namespace kelvo::documents
