#include "RichText.h"
#include "RichTextFonts.h"
#include "RichTextNotes.h"
#include "RichTextNumbering.h"
#include "TextEncoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvo::documents {

namespace {

using namespace std::string_view_literals;

constexpr std::size_t MaxNesting = 512;
constexpr std::size_t MaxWordLength = 32;
constexpr std::size_t MaxParameterDigits = 10;
constexpr int DefaultCodePage = 949; // of a document that names no character set

// The character sets a document may declare instead of a code page (\ansicpgN wins).
struct TCharsetWord {
    std::string_view word;
    int codePage;
};
constexpr std::array CharsetWords = {
    TCharsetWord{"ansi", 1252},
    TCharsetWord{"mac", 10000},
    TCharsetWord{"pc", 437},
    TCharsetWord{"pca", 850},
};

constexpr int NoFont = -1;

// Destinations whose content is not body text: tables, metadata, pictures, page furniture,
// field instructions; the notes are skipped too (their marks stay).
constexpr std::array SkippedDestinations = {
    "colorschememapping"sv,
    "colortbl"sv,
    "comment"sv,
    "datastore"sv,
    "filetbl"sv,
    "fldinst"sv,
    "footer"sv,
    "footerf"sv,
    "footerl"sv,
    "footerr"sv,
    "generator"sv,
    "header"sv,
    "headerf"sv,
    "headerl"sv,
    "headerr"sv,
    "info"sv,
    "latentstyles"sv,
    "listoverridetable"sv,
    "listtable"sv,
    "object"sv,
    "pict"sv,
    "revtbl"sv,
    "rsidtbl"sv,
    "stylesheet"sv,
    "themedata"sv,
    "xmlnstbl"sv,
};
static_assert(std::ranges::is_sorted(SkippedDestinations));

struct TTextWord {
    std::string_view word;
    std::u16string_view text;
};

constexpr std::array TextWords = {
    TTextWord{"par", u"\r\n"},
    TTextWord{"line", u"\r\n"},
    TTextWord{"tab", u"\t"},
    TTextWord{"sect", u"\r\n"},
    TTextWord{"page", u"\r\n"},
    TTextWord{"row", u"\r\n"},
    TTextWord{"cell", u"\t"},
    TTextWord{"emdash", u"\u2014"},
    TTextWord{"endash", u"\u2013"},
    TTextWord{"emspace", u"\u2003"},
    TTextWord{"enspace", u"\u2002"},
    TTextWord{"bullet", u"\u2022"},
    TTextWord{"lquote", u"\u2018"},
    TTextWord{"rquote", u"\u2019"},
    TTextWord{"ldblquote", u"\u201C"},
    TTextWord{"rdblquote", u"\u201D"},
};

struct TControlWord {
    std::string_view name;
    std::optional<int> parameter;
};

enum class TDestination {
    Body,
    ListText,        // a list item's number or bullet, as the writer worked it out
    ParagraphNumber, // how to work the number out, in {\*\pn ...}
    NumberBefore,    // the text before the number, in {\pntxtb ...}
    NumberAfter,     // the text after it, in {\pntxta ...}
    FontTable,
    Skipped, // no body text
};

// Where a list item's number or bullet went in the text.
struct TTextSpan {
    std::ptrdiff_t start = -1;
    std::ptrdiff_t end = -1;
};

struct TGroupState {
    TDestination destination = TDestination::Body;
    bool starred = false;                        // \*: a destination that may be skipped when not known
    TDestination unstarred = TDestination::Body; // where the text went before the \*
    bool note = false;                           // in {\*\footnote ...}, a footnote or (with \ftnalt) an endnote
    bool upr = false;                            // {\upr{ANSI text}{\*\ud{Unicode text}}}: its parts are groups
    bool uprPart = false;                        // one of those parts, skipped unless it is \ud
    TDestination uprText = TDestination::Body;   // where \ud's text goes
    int fallbackLength = 1;                      // items after \uN that stand in for it, set by \ucN
    int font = NoFont;                           // set by \fN; the default font until then
    bool doubleByte = false;     // after \dbch, until \loch or \hich: the text's characters are double-byte
    int doubleByteFont = NoFont; // set by \afN after \dbch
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
    const auto found = std::ranges::find(TextWords, name, &TTextWord::word);
    if (found == TextWords.end())
        return std::nullopt;
    return found->text;
}

// Reads a document token by token; every reading function returns false when the document
// turns out to be malformed.
class TRichTextReader {
public:
    explicit TRichTextReader(std::string_view document) : m_document(document) {}

    std::optional<std::u16string> read()
    {
        if (!m_document.starts_with("{\\rtf"))
            return std::nullopt;
        while (!m_complete) {
            if (atEnd() || !readToken())
                return std::nullopt;
        }
        settleListText(); // of a last paragraph without \par
        settleNoteMark();
        return m_text;
    }

private:
    bool atEnd() const { return m_pos == m_document.size(); }
    TGroupState& group() { return m_groups.back(); }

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
        m_groups.push_back(m_groups.empty() ? TGroupState{} : group());
        if (m_groups.size() > 1 && m_groups[m_groups.size() - 2].upr) {
            TGroupState& part = group();
            part.upr = false;
            part.uprPart = true;
            part.uprText = part.destination;
            part.destination = TDestination::Skipped;
        }
        m_fallbackLeft = 0;
        return true;
    }

    void closeGroup()
    {
        if (group().destination == TDestination::ListText && parentDestination() != TDestination::ListText) {
            flushBytes();
            m_listText.end = std::ptrdiff_t(m_text.size());
        }
        const bool noteEnds = group().note && (m_groups.size() < 2 || !m_groups[m_groups.size() - 2].note);
        m_groups.pop_back();
        if (noteEnds)
            settleNoteMark();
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
        if (symbol == '*') {
            group().unstarred = group().destination;
            group().destination = TDestination::Skipped;
            group().starred = true;
        } else if (!consumesFallback())
            applySymbol(symbol);
        return true;
    }

    bool readControlWord()
    {
        const std::optional<TControlWord> word = scanControlWord();
        if (!word)
            return false;
        if (word->name == "bin")
            return skipBinary(word->parameter.value_or(0));
        return consumesFallback() || applyControlWord(*word);
    }

    std::optional<TControlWord> scanControlWord()
    {
        const std::size_t nameStart = m_pos;
        while (!atEnd() && IsLetter(m_document[m_pos]))
            ++m_pos;
        if (m_pos - nameStart > MaxWordLength)
            return std::nullopt;
        TControlWord word{m_document.substr(nameStart, m_pos - nameStart), {}};

        const std::size_t numberStart = m_pos;
        if (m_pos + 1 < m_document.size() && m_document[m_pos] == '-' && IsDigit(m_document[m_pos + 1]))
            ++m_pos;
        const std::size_t digitsStart = m_pos;
        while (!atEnd() && IsDigit(m_document[m_pos]))
            ++m_pos;
        if (m_pos - digitsStart > MaxParameterDigits)
            return std::nullopt;
        if (m_pos > digitsStart) {
            long long value = 0;
            std::from_chars(m_document.data() + numberStart, m_document.data() + m_pos, value);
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
        if (length < 0 || std::size_t(length) > m_document.size() - m_pos)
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

    bool applyControlWord(const TControlWord& word)
    {
        if (applyNumberingWord(word) || applyStarredText(word.name) || m_notes.applyWord(word.name, word.parameter))
            return true;
        if (word.name == "u")
            return addUnicode(word.parameter);
        if (word.name == "uc") {
            if (word.parameter.value_or(0) < 0)
                return false;
            group().fallbackLength = word.parameter.value_or(1);
        } else if (word.parameter) {
            applyValueWord(word.name, *word.parameter);
        } else if (word.name == "dbch" || word.name == "loch" || word.name == "hich") {
            group().doubleByte = word.name == "dbch";
        } else if (word.name == "chftn") {
            addNoteMark();
        } else if (word.name == "footnote") {
            enter(TDestination::Skipped);
            group().note = true;
        } else if (word.name == "ftnalt") {
            m_endnoteMark = m_endnoteMark || group().note;
        } else if (word.name == "upr") {
            group().upr = true;
        } else if (const auto charset = std::ranges::find(CharsetWords, word.name, &TCharsetWord::word);
                   charset != CharsetWords.end()) {
            if (!m_codePageGiven)
                m_documentCodePage = charset->codePage;
        } else if (std::ranges::binary_search(SkippedDestinations, word.name)) {
            enter(TDestination::Skipped);
        } else if (word.name == "fonttbl") {
            enter(TDestination::FontTable);
        } else if (word.name == "listtext" || word.name == "pntext") {
            enterListText();
        } else if (word.name == "par") {
            endParagraph();
            addText(u"\r\n");
        } else if (const std::optional<std::u16string_view> text = TextOfWord(word.name)) {
            addText(*text);
        }
        return true;
    }

    // The destinations behind \* that hold text a reader sees: a field's result, which AbiWord
    // writes as {\*\fldrslt ...}, and the Unicode part of {\upr ...}; false for any other word.
    bool applyStarredText(std::string_view name)
    {
        TGroupState& state = group();
        if (name == "fldrslt" && state.starred) {
            state.destination = state.unstarred;
            return true;
        }
        if (name == "ud" && state.uprPart) {
            state.destination = state.uprText;
            return true;
        }
        return false;
    }

    // \pn and the words of its description; false for any other word.
    bool applyNumberingWord(const TControlWord& word)
    {
        const TDestination destination = group().destination;
        const bool inDescription = destination == TDestination::ParagraphNumber
            || destination == TDestination::NumberBefore || destination == TDestination::NumberAfter;
        if (word.name == "pn") {
            const bool inBody
                = group().starred ? parentDestination() == TDestination::Body : destination == TDestination::Body;
            if (inBody)
                group().destination = TDestination::ParagraphNumber;
            return inBody;
        }
        if (!inDescription || !word.name.starts_with("pn"))
            return false;
        if (word.name == "pntxtb")
            group().destination = TDestination::NumberBefore;
        else if (word.name == "pntxta")
            group().destination = TDestination::NumberAfter;
        else if (word.name == "pnf" && word.parameter)
            m_numbering.setSymbolFont(m_fonts.isSymbol(*word.parameter));
        else
            m_numbering.applyWord(word.name, word.parameter);
        return true;
    }

    void enterListText()
    {
        if (group().destination != TDestination::Body)
            return enter(TDestination::ListText);
        flushBytes();
        m_listText = {std::ptrdiff_t(m_text.size()), std::ptrdiff_t(m_text.size())};
        group().destination = TDestination::ListText;
    }

    void endParagraph()
    {
        if (group().destination == TDestination::Body)
            settleListText();
    }

    // A list text that holds no label, only spaces or a tab, gets the number that the
    // paragraph's description works out (AbiWord), or goes when there is none: LibreOffice
    // writes a lone tab in front of a heading that is in an outline list but unnumbered.
    void settleListText()
    {
        flushBytes();
        const std::optional<std::u16string> label = m_numbering.endParagraph();
        const TTextSpan listText = std::exchange(m_listText, TTextSpan{});
        if (listText.start < 0 || listText.end < listText.start)
            return;
        const std::size_t start = std::size_t(listText.start);
        const std::size_t length = std::size_t(listText.end - listText.start);
        if (IsBlank(std::u16string_view(m_text).substr(start, length)))
            m_text.replace(start, length, label ? *label + u'\t' : std::u16string());
    }

    TDestination parentDestination() const
    {
        return m_groups.size() < 2 ? TDestination::Body : m_groups[m_groups.size() - 2].destination;
    }

    // The automatic number of a note, counted in the body: the note's own copy of it is skipped
    // with the note. Whether it is an endnote shows only in the note that follows the mark, so
    // the number is written once that note ends, or once any other text comes.
    void addNoteMark()
    {
        if (group().destination != TDestination::Body && group().destination != TDestination::ListText)
            return;
        flushBytes();
        settleNoteMark();
        m_noteMarkAt = m_text.size();
    }

    void settleNoteMark()
    {
        if (!m_noteMarkAt)
            return;
        const std::size_t at = *std::exchange(m_noteMarkAt, std::nullopt);
        m_text.insert(at, m_notes.next(std::exchange(m_endnoteMark, false)));
    }

    // The code-page and font words; any other word with a value sets a format, which plain
    // text does without.
    void applyValueWord(std::string_view name, int value)
    {
        const bool inTable = group().destination == TDestination::FontTable;
        if (name == "ansicpg") {
            m_documentCodePage = value;
            m_codePageGiven = true;
        } else if (name == "ls" && group().destination == TDestination::Body)
            m_numbering.setList(value);
        else if (name == "deff")
            m_defaultFont = value;
        else if (name == "f" && inTable)
            m_fonts.define(value);
        else if (name == "f")
            group().font = value;
        else if (name == "af" && group().doubleByte)
            group().doubleByteFont = value;
        else if (name == "fcharset" && inTable)
            m_fonts.setCharset(value);
        else if (name == "cpg" && inTable)
            m_fonts.setCodePage(value);
    }

    void enter(TDestination destination)
    {
        if (group().destination != TDestination::Skipped)
            group().destination = destination;
    }

    // The font of the text: for double-byte characters the one that \dbch\afN names, else \fN.
    int font()
    {
        const TGroupState& state = group();
        if (state.doubleByte && state.doubleByteFont != NoFont)
            return state.doubleByteFont;
        return state.font == NoFont ? m_defaultFont : state.font;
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
        switch (group().destination) {
        case TDestination::Skipped:
        case TDestination::ParagraphNumber:
            return;
        case TDestination::NumberBefore:
        case TDestination::NumberAfter:
            addText(std::u16string(1, char16_t(static_cast<unsigned char>(byte))));
            return;
        case TDestination::FontTable:
            m_fonts.addNameByte(byte);
            return;
        case TDestination::ListText:
            if (m_fonts.isSymbol(font()) && static_cast<unsigned char>(byte) > ' ') {
                addText(u"\u2022");
                return;
            }
            break;
        case TDestination::Body:
            break;
        }
        const int codePage = m_fonts.codePage(font(), m_documentCodePage);
        if (codePage != m_bytesCodePage)
            flushBytes();
        m_bytesCodePage = codePage;
        m_bytes += byte;
    }

    void addText(std::u16string_view text)
    {
        switch (group().destination) {
        case TDestination::Skipped:
        case TDestination::FontTable:
        case TDestination::ParagraphNumber:
            return;
        case TDestination::NumberBefore:
            return m_numbering.addTextBefore(text);
        case TDestination::NumberAfter:
            return m_numbering.addTextAfter(text);
        case TDestination::ListText:
            flushBytes();
            settleNoteMark();
            return addListText(text);
        case TDestination::Body:
            flushBytes();
            settleNoteMark();
            m_text += text;
            return;
        }
    }

    // A bullet drawn from a symbol font, by its code there or in the private-use block that
    // stands for such fonts (U+F000–U+F0FF), is a plain bullet.
    void addListText(std::u16string_view text)
    {
        const bool symbolFont = m_fonts.isSymbol(font());
        for (const char16_t c : text) {
            const bool symbol = (symbolFont && c > u' ') || (c >= 0xF000 && c <= 0xF0FF);
            m_text += symbol ? u'\u2022' : c;
        }
    }

    void flushBytes()
    {
        if (m_bytes.empty())
            return;
        settleNoteMark();
        m_text += DecodeCodePage(m_bytesCodePage, m_bytes);
        m_bytes.clear();
    }

    std::string_view m_document;
    std::size_t m_pos = 0;
    std::vector<TGroupState> m_groups;
    bool m_complete = false;
    int m_fallbackLeft = 0;
    TRichTextFonts m_fonts;
    TRichTextNumbering m_numbering;
    TTextSpan m_listText; // in the paragraph being read
    int m_defaultFont = NoFont;
    int m_documentCodePage = DefaultCodePage;
    bool m_codePageGiven = false; // by \ansicpgN, which a character set's word does not change
    TRichTextNotes m_notes;
    std::optional<std::size_t> m_noteMarkAt; // where the last note's number goes, until it is known
    bool m_endnoteMark = false;              // that note is an endnote
    std::string m_bytes;                     // code-page bytes not decoded yet, since a character may span several
    int m_bytesCodePage = DefaultCodePage;
    std::u16string m_text;
};

} // namespace

std::optional<std::u16string> ReadRichText(std::string_view document)
{
    return TRichTextReader(document).read();
}

} // namespace kelvo::documents
