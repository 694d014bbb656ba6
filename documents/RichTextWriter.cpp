#include "RichText.h"
#include "TextEncoding.h"

#include <QHash>

namespace kelvo::documents {

namespace {

// Code page 949, with the Korean font 굴림 (its name in code page 949 bytes) as the default.
constexpr QByteArrayView Header = "{\\rtf1\\ansi\\ansicpg949\\deff0\\deflang1042"
                                  "{\\fonttbl{\\f0\\fnil\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}}\r\n"
                                  "\\uc1\\pard\\plain\\f0\\fs20 ";
constexpr QByteArrayView ParagraphMark = "\\par\r\n";

// A character written as \uN followed by its code-page-949 bytes for readers without
// Unicode, or '?' when code page 949 has none.
struct UnicodeEscape {
    QByteArray code;
    qsizetype fallbackLength;
};

UnicodeEscape EscapeOf(char16_t unit)
{
    const QByteArray fallback = EncodeCp949(QStringView(&unit, 1)).value_or("?");
    // \uN takes a signed 16-bit number.
    QByteArray code = "\\u" + QByteArray::number(int(static_cast<int16_t>(unit)));
    for (const char byte : fallback)
        code += "\\'" + QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
    return {code, fallback.size()};
}

class RichTextWriter {
public:
    QByteArray write(QStringView text)
    {
        m_document = Header.toByteArray();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i].unicode();
            if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            writeUnit(unit);
        }
        m_document += '}';
        return m_document;
    }

private:
    void writeUnit(char16_t unit)
    {
        switch (unit) {
        case u'\r':
        case u'\n':
            m_document += ParagraphMark;
            break;
        case u'\t':
            m_document += "\\tab ";
            break;
        case u'\\':
        case u'{':
        case u'}':
            m_document += '\\';
            m_document += char(unit);
            break;
        default:
            if (unit >= 0x20 && unit < 0x7F)
                m_document += char(unit);
            else
                writeEscaped(unit);
        }
    }

    void writeEscaped(char16_t unit)
    {
        auto cached = m_escapes.find(unit);
        if (cached == m_escapes.end())
            cached = m_escapes.insert(unit, EscapeOf(unit));
        if (cached->fallbackLength != m_fallbackLength) {
            m_fallbackLength = cached->fallbackLength;
            m_document += "\\uc" + QByteArray::number(m_fallbackLength);
        }
        m_document += cached->code;
    }

    QByteArray m_document;
    qsizetype m_fallbackLength = 1;
    QHash<char16_t, UnicodeEscape> m_escapes; // a document uses few distinct characters
};

} // namespace

QByteArray WriteRichText(QStringView text)
{
    return RichTextWriter().write(text);
}

} // namespace kelvo::documents
