#include "RichText.h"
#include "TextEncoding.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>
#include <vector>

namespace kelvo::documents {

namespace {

using namespace std::string_view_literals;

constexpr std::size_t MaxNesting = 512;
constexpr qsizetype MaxWordLength = 32;
constexpr qsizetype MaxParameterDigits = 10;
constexpr int DefaultCodePage = 949;

// Destinations whose content is not body text: tables, metadata, pictures, page furniture,
// field instructions, list numbers.
constexpr std::array SkippedDestinations = {
    "colorschememapping"sv, "colortbl"sv, "comment"sv, "datastore"sv, "filetbl"sv,
    "fldinst"sv, "fonttbl"sv, "footer"sv, "footerf"sv, "footerl"sv, "footerr"sv,
    "footnote"sv, "generator"sv, "header"sv, "headerf"sv, "headerl"sv, "headerr"sv,
    "info"sv, "latentstyles"sv, "listoverridetable"sv, "listtable"sv, "listtext"sv,
    "object"sv, "pict"sv, "pntext"sv, "revtbl"sv, "rsidtbl"sv, "stylesheet"sv,
    "themedata"sv, "xmlnstbl"sv,
};
static_assert(std::ranges::is_sorted(SkippedDestinations));

struct TextWord {
    std::string_view word;
    std::u16string_view text;
};

constexpr std::array TextWords = {
    TextWord{"par", u"\r\n"},        TextWord{"line", u"\r\n"},       TextWord{"tab", u"\t"},
    TextWord{"sect", u"\r\n"},       TextWord{"page", u"\r\n"},       TextWord{"row", u"\r\n"},
    TextWord{"cell", u"\t"},         TextWord{"emdash", u"\u2014"},   TextWord{"endash", u"\u2013"},
    TextWord{"emspace", u"\u2003"},  TextWord{"enspace", u"\u2002"},  TextWord{"bullet", u"\u2022"},
    TextWord{"lquote", u"\u2018"},   TextWord{"rquote", u"\u2019"},
    TextWord{"ldblquote", u"\u201C"}, TextWord{"rdblquote", u"\u201D"},
};

struct ControlWord {
    std::string_view name;
    std::optional<int> parameter;
};

struct GroupState {
    bool skipped = false;   // inside a destination without body text
    int fallbackLength = 1; // items after \uN that stand in for it, set by \ucN
};

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::u16string_view> TextOfWord(std::string_view name)
{
    const auto found = std::ranges::find(TextWords, name, &TextWord::word);
    if (found == TextWords.end())
        return std::nullopt;
    return found->text;
}

// Reads a document token by token; every reading function returns false when the document
// turns out to be malformed.
class RichTextReader {
public:
    explicit RichTextReader(QByteArrayView document) : m_document(document) {}

    std::optional<QString> read()
    {
        if (!m_document.startsWith("{\\rtf"))
            return std::nullopt;
        while (!m_complete) {
            if (atEnd() || !readToken())
                return std::nullopt;
        }
        flushBytes();
        return m_text;
    }

private:
    bool atEnd() const { return m_pos == m_document.size(); }
    GroupState& group() { return m_groups.back(); }

    bool readToken()
    {
        const char c = m_document[m_pos++];
        switch (c) {
        case '{':
            return openGroup();
        case '}':
            closeGroup();
            return true;
        case '\\':
            return readControl();
        case '\r':
        case '\n':
            return true;
        default:
            if (!consumesFallback())
                addByte(c);
            return true;
        }
    }

    bool openGroup()
    {
        if (m_groups.size() == MaxNesting)
            return false;
        m_groups.push_back(m_groups.empty() ? GroupState{} : group());
        m_fallbackLeft = 0;
        return true;
    }

    void closeGroup()
    {
        m_groups.pop_back();
        m_fallbackLeft = 0;
        m_complete = m_groups.empty();
    }

    bool readControl()
    {
        if (atEnd())
            return false;
        if (IsLetter(m_document[m_pos]))
            return readControlWord();
        const char symbol = m_document[m_pos++];
        if (symbol == '\'')
            return readHexByte();
        if (symbol == '*')
            group().skipped = true;
        else if (!consumesFallback())
            applySymbol(symbol);
        return true;
    }

    bool readControlWord()
    {
        const std::optional<ControlWord> word = scanControlWord();
        if (!word)
            return false;
        if (word->name == "bin")
            return skipBinary(word->parameter.value_or(0));
        return consumesFallback() || applyControlWord(*word);
    }

    std::optional<ControlWord> scanControlWord()
    {
        const qsizetype nameStart = m_pos;
        while (!atEnd() && IsLetter(m_document[m_pos]))
            ++m_pos;
        if (m_pos - nameStart > MaxWordLength)
            return std::nullopt;
        ControlWord word{{m_document.data() + nameStart, std::size_t(m_pos - nameStart)}, {}};

        const qsizetype numberStart = m_pos;
        if (m_pos + 1 < m_document.size() && m_document[m_pos] == '-' && IsDigit(m_document[m_pos + 1]))
            ++m_pos;
        const qsizetype digitsStart = m_pos;
        while (!atEnd() && IsDigit(m_document[m_pos]))
            ++m_pos;
        if (m_pos - digitsStart > MaxParameterDigits)
            return std::nullopt;
        if (m_pos > digitsStart) {
            const qlonglong value = m_document.sliced(numberStart, m_pos - numberStart).toLongLong();
            if (value < INT_MIN || value > INT_MAX)
                return std::nullopt;
            word.parameter = int(value);
        }
        if (!atEnd() && m_document[m_pos] == ' ')
            ++m_pos;
        return word;
    }

    bool readHexByte()
    {
        if (m_document.size() - m_pos < 2)
            return false;
        const int high = HexValue(m_document[m_pos]);
        const int low = HexValue(m_document[m_pos + 1]);
        if (high < 0 || low < 0)
            return false;
        m_pos += 2;
        if (!consumesFallback())
            addByte(char(high * 16 + low));
        return true;
    }

    bool skipBinary(int length)
    {
        if (length < 0 || length > m_document.size() - m_pos)
            return false;
        m_pos += length;
        return true;
    }

    void applySymbol(char symbol)
    {
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            addByte(symbol);
            break;
        case '~':
            addText(u"\u00A0");
            break;
        case '_':
            addText(u"\u2011");
            break;
        case '\r':
        case '\n':
            addText(u"\r\n");
            break;
        default: // optional hyphen, index and formula marks: no text
            break;
        }
    }

    bool applyControlWord(const ControlWord& word)
    {
        if (word.name == "u")
            return addUnicode(word.parameter);
        if (word.name == "uc") {
            if (word.parameter.value_or(0) < 0)
                return false;
            group().fallbackLength = word.parameter.value_or(1);
        } else if (word.name == "ansicpg" && word.parameter) {
            flushBytes();
            m_decoder = CodePageDecoder(*word.parameter);
        } else if (std::ranges::binary_search(SkippedDestinations, word.name)) {
            group().skipped = true;
        } else if (const std::optional<std::u16string_view> text = TextOfWord(word.name)) {
            addText(*text);
        }
        return true;
    }

    bool addUnicode(std::optional<int> code)
    {
        if (!code)
            return true;
        if (*code < -32768 || *code > 65535)
            return false;
        // Values above 32767 are written as negative 16-bit numbers.
        const char16_t unit = char16_t(*code < 0 ? *code + 65536 : *code);
        addText(std::u16string_view(&unit, 1));
        m_fallbackLeft = group().fallbackLength;
        return true;
    }

    // True when the item just read stands in for the last \uN and so is dropped.
    bool consumesFallback()
    {
        if (m_fallbackLeft == 0)
            return false;
        --m_fallbackLeft;
        return true;
    }

    void addByte(char byte)
    {
        if (!group().skipped)
            m_bytes += byte;
    }

    void addText(std::u16string_view text)
    {
        if (group().skipped)
            return;
        flushBytes();
        m_text += QStringView(text);
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        m_text += DecodeComplete(m_decoder, m_bytes);
        m_bytes.clear();
    }

    QByteArrayView m_document;
    qsizetype m_pos = 0;
    std::vector<GroupState> m_groups;
    bool m_complete = false;
    int m_fallbackLeft = 0;
    QStringDecoder m_decoder = CodePageDecoder(DefaultCodePage);
    QByteArray m_bytes; // code-page bytes not decoded yet, since a character may span several
    QString m_text;
};

} // namespace

std::optional<QString> ReadRichText(QByteArrayView document)
{
    return RichTextReader(document).read();
}

} // namespace kelvo::documents
