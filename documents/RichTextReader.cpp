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
    explicit TRichTextReader(std::string_view document) : FDocument(document) {}

    std::optional<std::u16string> Read()
    {
        if (!FDocument.starts_with("{\\rtf"))
            return std::nullopt;
        while (!FComplete) {
            if (AtEnd() || !ReadToken())
                return std::nullopt;
        }
        SettleListText(); // of a last paragraph without \par
        SettleNoteMark();
        return FText;
    }

private:
    bool AtEnd() const { return FPos == FDocument.size(); }
    TGroupState& Group() { return FGroups.back(); }

    bool ReadToken()
    {
        const char c = FDocument[FPos++];
        switch (c) {
        case '{':
            return OpenGroup();
        case '}':
            CloseGroup();
            return true;
        case '\\':
            return ReadControl();
        case '\r':
        case '\n':
            return true;
        default:
            if (!ConsumesFallback())
                AddByte(c);
            return true;
        }
    }

    bool OpenGroup()
    {
        if (FGroups.size() == MaxNesting)
            return false;
        FGroups.push_back(FGroups.empty() ? TGroupState{} : Group());
        if (FGroups.size() > 1 && FGroups[FGroups.size() - 2].upr) {
            TGroupState& part = Group();
            part.upr = false;
            part.uprPart = true;
            part.uprText = part.destination;
            part.destination = TDestination::Skipped;
        }
        FFallbackLeft = 0;
        return true;
    }

    void CloseGroup()
    {
        if (Group().destination == TDestination::ListText && ParentDestination() != TDestination::ListText) {
            FlushBytes();
            FListText.end = std::ptrdiff_t(FText.size());
        }
        const bool noteEnds = Group().note && (FGroups.size() < 2 || !FGroups[FGroups.size() - 2].note);
        FGroups.pop_back();
        if (noteEnds)
            SettleNoteMark();
        FFallbackLeft = 0;
        FComplete = FGroups.empty();
    }

    bool ReadControl()
    {
        if (AtEnd())
            return false;
        if (IsLetter(FDocument[FPos]))
            return ReadControlWord();
        const char symbol = FDocument[FPos++];
        if (symbol == '\'')
            return ReadHexByte();
        if (symbol == '*') {
            Group().unstarred = Group().destination;
            Group().destination = TDestination::Skipped;
            Group().starred = true;
        } else if (!ConsumesFallback())
            ApplySymbol(symbol);
        return true;
    }

    bool ReadControlWord()
    {
        const std::optional<TControlWord> word = ScanControlWord();
        if (!word)
            return false;
        if (word->name == "bin")
            return SkipBinary(word->parameter.value_or(0));
        return ConsumesFallback() || ApplyControlWord(*word);
    }

    std::optional<TControlWord> ScanControlWord()
    {
        const std::size_t nameStart = FPos;
        while (!AtEnd() && IsLetter(FDocument[FPos]))
            ++FPos;
        if (FPos - nameStart > MaxWordLength)
            return std::nullopt;
        TControlWord word{FDocument.substr(nameStart, FPos - nameStart), {}};

        const std::size_t numberStart = FPos;
        if (FPos + 1 < FDocument.size() && FDocument[FPos] == '-' && IsDigit(FDocument[FPos + 1]))
            ++FPos;
        const std::size_t digitsStart = FPos;
        while (!AtEnd() && IsDigit(FDocument[FPos]))
            ++FPos;
        if (FPos - digitsStart > MaxParameterDigits)
            return std::nullopt;
        if (FPos > digitsStart) {
            long long value = 0;
            std::from_chars(FDocument.data() + numberStart, FDocument.data() + FPos, value);
            if (value < INT_MIN || value > INT_MAX)
                return std::nullopt;
            word.parameter = int(value);
        }
        if (!AtEnd() && FDocument[FPos] == ' ')
            ++FPos;
        return word;
    }

    bool ReadHexByte()
    {
        if (FDocument.size() - FPos < 2)
            return false;
        const int high = HexValue(FDocument[FPos]);
        const int low = HexValue(FDocument[FPos + 1]);
        if (high < 0 || low < 0)
            return false;
        FPos += 2;
        if (!ConsumesFallback())
            AddByte(char(high * 16 + low));
        return true;
    }

    bool SkipBinary(int length)
    {
        if (length < 0 || std::size_t(length) > FDocument.size() - FPos)
            return false;
        FPos += length;
        return true;
    }

    void ApplySymbol(char symbol)
    {
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            AddByte(symbol);
            break;
        case '~':
            AddText(u"\u00A0");
            break;
        case '_':
            AddText(u"\u2011");
            break;
        case '\r':
        case '\n':
            AddText(u"\r\n");
            break;
        default: // optional hyphen, index and formula marks: no text
            break;
        }
    }

    bool ApplyControlWord(const TControlWord& word)
    {
        if (ApplyNumberingWord(word) || ApplyStarredText(word.name) || FNotes.ApplyWord(word.name, word.parameter))
            return true;
        if (word.name == "u")
            return AddUnicode(word.parameter);
        if (word.name == "uc") {
            if (word.parameter.value_or(0) < 0)
                return false;
            Group().fallbackLength = word.parameter.value_or(1);
        } else if (word.parameter) {
            ApplyValueWord(word.name, *word.parameter);
        } else if (word.name == "dbch" || word.name == "loch" || word.name == "hich") {
            Group().doubleByte = word.name == "dbch";
        } else if (word.name == "chftn") {
            AddNoteMark();
        } else if (word.name == "footnote") {
            Enter(TDestination::Skipped);
            Group().note = true;
        } else if (word.name == "ftnalt") {
            FEndnoteMark = FEndnoteMark || Group().note;
        } else if (word.name == "upr") {
            Group().upr = true;
        } else if (const auto charset = std::ranges::find(CharsetWords, word.name, &TCharsetWord::word);
                   charset != CharsetWords.end()) {
            if (!FCodePageGiven)
                FDocumentCodePage = charset->codePage;
        } else if (std::ranges::binary_search(SkippedDestinations, word.name)) {
            Enter(TDestination::Skipped);
        } else if (word.name == "fonttbl") {
            Enter(TDestination::FontTable);
        } else if (word.name == "listtext" || word.name == "pntext") {
            EnterListText();
        } else if (word.name == "par") {
            EndParagraph();
            AddText(u"\r\n");
        } else if (const std::optional<std::u16string_view> text = TextOfWord(word.name)) {
            AddText(*text);
        }
        return true;
    }

    // The destinations behind \* that hold text a reader sees: a field's result, which AbiWord
    // writes as {\*\fldrslt ...}, and the Unicode part of {\upr ...}; false for any other word.
    bool ApplyStarredText(std::string_view name)
    {
        TGroupState& state = Group();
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
    bool ApplyNumberingWord(const TControlWord& word)
    {
        const TDestination destination = Group().destination;
        const bool inDescription = destination == TDestination::ParagraphNumber
            || destination == TDestination::NumberBefore || destination == TDestination::NumberAfter;
        if (word.name == "pn") {
            const bool inBody
                = Group().starred ? ParentDestination() == TDestination::Body : destination == TDestination::Body;
            if (inBody)
                Group().destination = TDestination::ParagraphNumber;
            return inBody;
        }
        if (!inDescription || !word.name.starts_with("pn"))
            return false;
        if (word.name == "pntxtb")
            Group().destination = TDestination::NumberBefore;
        else if (word.name == "pntxta")
            Group().destination = TDestination::NumberAfter;
        else if (word.name == "pnf" && word.parameter)
            FNumbering.SetSymbolFont(FFonts.IsSymbol(*word.parameter));
        else
            FNumbering.ApplyWord(word.name, word.parameter);
        return true;
    }

    void EnterListText()
    {
        if (Group().destination != TDestination::Body)
            return Enter(TDestination::ListText);
        FlushBytes();
        FListText = {std::ptrdiff_t(FText.size()), std::ptrdiff_t(FText.size())};
        Group().destination = TDestination::ListText;
    }

    void EndParagraph()
    {
        if (Group().destination == TDestination::Body)
            SettleListText();
    }

    // A list text that holds no label, only spaces or a tab, gets the number that the
    // paragraph's description works out (AbiWord), or goes when there is none: LibreOffice
    // writes a lone tab in front of a heading that is in an outline list but unnumbered.
    void SettleListText()
    {
        FlushBytes();
        const std::optional<std::u16string> label = FNumbering.EndParagraph();
        const TTextSpan listText = std::exchange(FListText, TTextSpan{});
        if (listText.start < 0 || listText.end < listText.start)
            return;
        const std::size_t start = std::size_t(listText.start);
        const std::size_t length = std::size_t(listText.end - listText.start);
        if (IsBlank(std::u16string_view(FText).substr(start, length)))
            FText.replace(start, length, label ? *label + u'\t' : std::u16string());
    }

    TDestination ParentDestination() const
    {
        return FGroups.size() < 2 ? TDestination::Body : FGroups[FGroups.size() - 2].destination;
    }

    // The automatic number of a note, counted in the body: the note's own copy of it is skipped
    // with the note. Whether it is an endnote shows only in the note that follows the mark, so
    // the number is written once that note ends, or once any other text comes.
    void AddNoteMark()
    {
        if (Group().destination != TDestination::Body && Group().destination != TDestination::ListText)
            return;
        FlushBytes();
        SettleNoteMark();
        FNoteMarkAt = FText.size();
    }

    void SettleNoteMark()
    {
        if (!FNoteMarkAt)
            return;
        const std::size_t at = *std::exchange(FNoteMarkAt, std::nullopt);
        FText.insert(at, FNotes.Next(std::exchange(FEndnoteMark, false)));
    }

    // The code-page and font words; any other word with a value sets a format, which plain
    // text does without.
    void ApplyValueWord(std::string_view name, int value)
    {
        const bool inTable = Group().destination == TDestination::FontTable;
        if (name == "ansicpg") {
            FDocumentCodePage = value;
            FCodePageGiven = true;
        } else if (name == "ls" && Group().destination == TDestination::Body)
            FNumbering.SetList(value);
        else if (name == "deff")
            FDefaultFont = value;
        else if (name == "f" && inTable)
            FFonts.Define(value);
        else if (name == "f")
            Group().font = value;
        else if (name == "af" && Group().doubleByte)
            Group().doubleByteFont = value;
        else if (name == "fcharset" && inTable)
            FFonts.SetCharset(value);
        else if (name == "cpg" && inTable)
            FFonts.SetCodePage(value);
    }

    void Enter(TDestination destination)
    {
        if (Group().destination != TDestination::Skipped)
            Group().destination = destination;
    }

    // The font of the text: for double-byte characters the one that \dbch\afN names, else \fN.
    int Font()
    {
        const TGroupState& state = Group();
        if (state.doubleByte && state.doubleByteFont != NoFont)
            return state.doubleByteFont;
        return state.font == NoFont ? FDefaultFont : state.font;
    }

    bool AddUnicode(std::optional<int> code)
    {
        if (!code)
            return true;
        if (*code < -32768 || *code > 65535)
            return false;
        // Values above 32767 are written as negative 16-bit numbers.
        const char16_t unit = char16_t(*code < 0 ? *code + 65536 : *code);
        AddText(std::u16string_view(&unit, 1));
        FFallbackLeft = Group().fallbackLength;
        return true;
    }

    // True when the item just read stands in for the last \uN and so is dropped.
    bool ConsumesFallback()
    {
        if (FFallbackLeft == 0)
            return false;
        --FFallbackLeft;
        return true;
    }

    void AddByte(char byte)
    {
        switch (Group().destination) {
        case TDestination::Skipped:
        case TDestination::ParagraphNumber:
            return;
        case TDestination::NumberBefore:
        case TDestination::NumberAfter:
            AddText(std::u16string(1, char16_t(static_cast<unsigned char>(byte))));
            return;
        case TDestination::FontTable:
            FFonts.AddNameByte(byte);
            return;
        case TDestination::ListText:
            if (FFonts.IsSymbol(Font()) && static_cast<unsigned char>(byte) > ' ') {
                AddText(u"\u2022");
                return;
            }
            break;
        case TDestination::Body:
            break;
        }
        const int codePage = FFonts.CodePage(Font(), FDocumentCodePage);
        if (codePage != FBytesCodePage)
            FlushBytes();
        FBytesCodePage = codePage;
        FBytes += byte;
    }

    void AddText(std::u16string_view text)
    {
        switch (Group().destination) {
        case TDestination::Skipped:
        case TDestination::FontTable:
        case TDestination::ParagraphNumber:
            return;
        case TDestination::NumberBefore:
            return FNumbering.AddTextBefore(text);
        case TDestination::NumberAfter:
            return FNumbering.AddTextAfter(text);
        case TDestination::ListText:
            FlushBytes();
            SettleNoteMark();
            return AddListText(text);
        case TDestination::Body:
            FlushBytes();
            SettleNoteMark();
            FText += text;
            return;
        }
    }

    // A bullet drawn from a symbol font, by its code there or in the private-use block that
    // stands for such fonts (U+F000–U+F0FF), is a plain bullet.
    void AddListText(std::u16string_view text)
    {
        const bool symbolFont = FFonts.IsSymbol(Font());
        for (const char16_t c : text) {
            const bool symbol = (symbolFont && c > u' ') || (c >= 0xF000 && c <= 0xF0FF);
            FText += symbol ? u'\u2022' : c;
        }
    }

    void FlushBytes()
    {
        if (FBytes.empty())
            return;
        SettleNoteMark();
        FText += DecodeCodePage(FBytesCodePage, FBytes);
        FBytes.clear();
    }

    std::string_view FDocument;
    std::size_t FPos = 0;
    std::vector<TGroupState> FGroups;
    bool FComplete = false;
    int FFallbackLeft = 0;
    TRichTextFonts FFonts;
    TRichTextNumbering FNumbering;
    TTextSpan FListText; // in the paragraph being read
    int FDefaultFont = NoFont;
    int FDocumentCodePage = DefaultCodePage;
    bool FCodePageGiven = false; // by \ansicpgN, which a character set's word does not change
    TRichTextNotes FNotes;
    std::optional<std::size_t> FNoteMarkAt; // where the last note's number goes, until it is known
    bool FEndnoteMark = false;              // that note is an endnote
    std::string FBytes;                     // code-page bytes not decoded yet, since a character may span several
    int FBytesCodePage = DefaultCodePage;
    std::u16string FText;
};

} // namespace

std::optional<std::u16string> ReadRichText(std::string_view document)
{
    return TRichTextReader(document).Read();
}

} // namespace kelvo::documents
