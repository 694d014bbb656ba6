// Reading the body text of Rich Text Format documents, failing on malformed ones, and
// writing documents that read back as the same text.

#include "RichText.h"
#include "ShowText.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <vector>

using namespace kelvo::documents;
using namespace std::string_literals;

namespace {

// Feeds RTF source to ReadRichText and compares the UTF-16 text that comes back, or expects
// nullopt for malformed input. The helpers append rows by topic to one vector, which the first
// test fills and runs in a single loop; each row is a whole document, so their order does not
// matter. The last two tests start from WriteRichText: one reads its output back, the other looks
// at the written bytes themselves.
struct ReadCase {
    const char* name;
    std::string document;
    std::u16string text;
};

// The braces balance at any depth, so a refusal can only come from the nesting. The document's own
// group adds one level: depth 500 gives 501.
std::string Nested(std::size_t depth)
{
    return "{\\rtf1 " + std::string(depth, '{') + "x" + std::string(depth, '}') + "}";
}

// Lists as word processors write them: the number or bullet worked out in \listtext (or
// \pntext), a bullet often as a byte of a symbol font.
void AddListCases(std::vector<ReadCase>& cases)
{
    cases.push_back({"libreoffice",
        "{\\rtf1\\ansi\\deff4{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
        "{\\f1\\froman\\fprq2\\fcharset2 Symbol;}{\\f7\\fnil\\fprq0\\fcharset0 StarSymbol{\\*\\falt Arial Unicode "
        "MS};}}\r\n"
        "\\pard\\plain \\s35\\loch\\sb86\\sa86{\\listtext\\pard\\plain  1.\\tab}\\ilvl0\\ls2 "
        "\\li720\\fi-360\\ltrpar{\\dbch\r\n"
        "\\u52395\\'3f\\u51704\\'3f}\r\n\\par \\pard\\plain \\s35{\\listtext\\pard\\plain \\rtlch\\af7\\afs18 "
        "\\ltrch\\hich\\af7"
        "\\loch\\f7\\fs18\\dbch\\af7 \\u8226\\'95\\tab}\\ilvl0\\ls3 {\\dbch\r\n\\u44544\\'3f}\r\n\\par }"s,
        u" 1.\t첫째\r\n•\t글\r\n"s});
    // An unnumbered heading in LibreOffice's outline list: a list text of a lone tab.
    cases.push_back({"libreoffice heading",
        "{\\rtf1\\ansi\\deff4{\\fonttbl{\\f5\\fswiss\\fprq2\\fcharset0 Liberation Sans;}}\r\n"
        "\\pgndec\\pard\\plain \\s1\\rtlch\\af9\\afs32\\ab \\ltrch\\hich\\af5\\loch\\ilvl0\\outlinelevel0\\sb240\\sa120"
        "\\keepn\\f5\\fs32\\b\\dbch\\af8{\\listtext\\pard\\plain \\tab}\\ls1 "
        "\\li0\\ri0\\lin0\\rin0\\fi0\\ql\\tx0\\ltrpar"
        "{\\dbch\r\n{\\*\\bkmkstart \\u52395\\'3f\\u51704\\'3f-\\u51109\\'3f}\\u52395\\'3f\\u51704\\'3f \\u51109\\'3f"
        "{\\*\\bkmkend \\u52395\\'3f\\u51704\\'3f-\\u51109\\'3f}}\r\n"
        "\\par \\pard\\plain \\s53\\loch\\sb86\\sa86\\ql\\ltrpar{\\dbch\r\n\\u48376\\'3f\\u47928\\'3f}{\\loch\r\n.}\r\n"
        "\\par \\pard\\plain \\s33\\loch\\sb86\\sa86{\\listtext\\pard\\plain  1.\\tab}\\ilvl0\\ls2 \\li720\\ri0\\lin720"
        "\\rin0\\fi-360\\ql\\sb0\\sa0\\ltrpar{\\dbch\r\n\\u52395\\'3f\\u51704\\'3f}\r\n\\par }"s,
        u"첫째 장\r\n본문.\r\n 1.\t첫째\r\n"s});
    // A list text of nothing but blanks and a tab is dropped whole, tab included. The last
    // paragraph gets no line break, because no \par ends it.
    cases.push_back({"blank list text, last paragraph without par",
        "{\\rtf1{\\listtext \\tab  }x\\par{\\listtext\\tab}y}"s, u"x\r\ny"s});
    // Byte b7 in font 3 and byte a7 in font 10 both become a bullet. Font 10 states no character
    // set, so only its name marks it as a symbol font.
    cases.push_back({"symbol and wingdings bytes",
        "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fnil\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}"
        "{\\f3\\fbidi \\froman\\fcharset2\\fprq2{\\*\\panose 05050102010706020507}Symbol;}{\\f10\\fnil Wingdings;}}"
        "{\\listtext\\pard\\plain\\f3\\fs20 \\'b7\\tab}\\f0 \\'c7\\'d1\\par{\\listtext\\f10 \\'a7\\tab}\\'b1\\'db\\par}"s,
        u"•\t한\r\n•\t글\r\n"s});
    // 65536 - 3913 is 61623, or U+F0B7: the byte b7 moved into the private-use area. No font table
    // is needed to read it as a bullet.
    cases.push_back(
        {"symbol font's private-use code", "{\\rtf1{\\listtext\\f0 \\u-3913\\'b7\\tab}x\\par}"s, u"•\tx\r\n"s});
    // Each item carries its mark twice, worked out in \pntext and described in \pn; only the first
    // may reach the text.
    cases.push_back({"pntext",
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}"
        "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\f0 item\\par"
        "{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}second\\par}"s,
        u"•\titem\r\n1.\tsecond\r\n"s});
    // The list text ends in a raw tab byte, which counts like \tab. The bullet described in \pn
    // must not be added a second time.
    cases.push_back({"abiword bullet",
        "{\\rtf1{\\listtext\\pard\\fi-431\\li720\\bullet \t}\\pard\\plain{\\ltrpar\\ql\\fi-431\\li720\\s28"
        "{\\*\\pn\\pnql\\pnstart0\\pnlvlblt{\\pntxtb\\bullet}}\\ls2\\ilvl0{\\s28\\f1\\fs24 x}\\par}}"s,
        u"•\tx\r\n"s});
    // AbiWord leaves the number out of \listtext and describes it in \pn.
    const std::string abiwordItem
        = "{\\listtext\\pard\\fi-431\\li720  \t}\\pard\\plain{\\ltrpar\\ql\\fi-431\\li720\\s28"
          "{\\*\\pn\\pnql\\pnstart1\\pnlvlbody\\pndec{\\pntxtb }{\\pntxta .}}\\fn-431\\li720\\ls";
    // The shared item ends in a bare \ls, and each use adds the list's number. Items a and b are
    // both in list 1 and count 1, 2; c is in list 3 and starts again at 1.
    cases.push_back({"abiword numbers",
        "{\\rtf1" + abiwordItem + "1\\ilvl0{\\s28 a}{\\s28\\par}}" + abiwordItem + "1\\ilvl0{\\s28 b}{\\s28\\par}}"
            + abiwordItem + "3\\ilvl0{\\s28 c}{\\s28\\par}}}",
        u"1.\ta\r\n2.\tb\r\n1.\tc\r\n"s});
    // The number is put together from the description: the text before, 4 in lower-case roman
    // numerals, and the text after make "(iv)".
    cases.push_back({"described roman number",
        "{\\rtf1{\\listtext\t}{\\*\\pn\\pnlvlbody\\pnlcrm\\pnstart4{\\pntxtb (}{\\pntxta )}}x\\par}"s,
        u"(iv)\tx\r\n"s});
    // 27 is one past the 26 letters. Doubling the letter and counting on as in AA, AB both give AA
    // here, so this row does not tell the two apart.
    cases.push_back({"described letter past z", "{\\rtf1{\\listtext\t}{\\*\\pn\\pnlvlbody\\pnucltr\\pnstart27}x\\par}"s,
        u"AA\tx\r\n"s});
    // The first bullet byte is read in the symbol font that \pnf1 names; the second description
    // names no font, so its hyphen stays as it is.
    cases.push_back({"described bullet",
        "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}{\\listtext \t}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}x\\par"
        "{\\listtext \t}{\\*\\pn\\pnlvlblt{\\pntxtb -}}y\\par}"s,
        u"•\tx\r\n-\ty\r\n"s});
    cases.push_back({"number written out wins",
        "{\\rtf1{\\listtext 3.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1}x\\par}"s, u"3.\tx\r\n"s});
    cases.push_back(
        {"description without list text", "{\\rtf1{\\*\\pn\\pnlvlbody\\pndec\\pnstart1}x\\par}"s, u"x\r\n"s});
    cases.push_back({"symbol font outside lists", "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1 a}"s, u"a"s});
}

// \'hh bytes in the code page of the font they are written in: its \cpgN, else its
// character set's, else the document's.
void AddFontCodePageCases(std::vector<ReadCase>& cases)
{
    // Font 1 is the one under test, and the text then goes back to font 0, where e9 must read as é
    // again. Each row thus checks the switch in both directions. Of the two spaces after \f0, the
    // first ends the word and the second is text.
    const auto inFont = [](const char* fontWords, const char* bytes) {
        return "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil"
            + std::string(fontWords) + " X;}}\\f1 " + std::string(bytes) + "\\f0  caf\\'e9}";
    };
    // The second byte of a character can be a plain letter: \'8cc is the pair 8c 63, and \'81A is
    // 81 41. Escaped and raw bytes therefore have to be joined before they are decoded.
    cases.push_back({"korean written on a western system",
        inFont("\\fcharset129", "\\'8cc\\'b9\\'e6\\'b0\\'a2\\'c7\\'cf\\'b4\\'c2 \\'81A\\'c0\\'bb"),
        u"똠방각하는 갂을 café"s});
    cases.push_back({"japanese", inFont("\\fcharset128", "\\'82\\'a0"), u"あ café"s});
    cases.push_back({"simplified chinese", inFont("\\fcharset134", "\\'c4\\'e3"), u"你 café"s});
    cases.push_back({"traditional chinese", inFont("\\fcharset136", "\\'a4\\'a4"), u"中 café"s});
    cases.push_back({"cyrillic", inFont("\\fcharset204", "\\'cf\\'f0\\'e8"), u"При café"s});
    cases.push_back({"greek", inFont("\\fcharset161", "\\'e1"), u"α café"s});
    cases.push_back({"central european", inFont("\\fcharset238", "\\'9a"), u"š café"s});
    cases.push_back({"turkish", inFont("\\fcharset162", "\\'fd"), u"ı café"s});
    cases.push_back({"baltic", inFont("\\fcharset186", "\\'e0"), u"ą café"s});
    // Character set 0 alone would mean a western code page; \cpg949 in the same entry overrides
    // it.
    cases.push_back({"code page of the font", inFont("\\fcharset0\\cpg949", "\\'b0\\'a1"), u"가 café"s});
    cases.push_back({"default character set: the document's",
        "{\\rtf1\\ansi\\ansicpg949{\\fonttbl{\\f0\\fnil\\fcharset1 X;}}\\f0\\'b0\\'a1}"s, u"가"s});
    cases.push_back({"font not in the table: the document's",
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset129 X;}}\\f5\\'cf}"s, u"П"s});
    // The body never selects a font, so \deff1 alone makes its bytes Korean.
    cases.push_back({"default font",
        "{\\rtf1\\ansi\\ansicpg1252\\deff1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset129 B;}}\\'b0\\'a1}"s, u"가"s});
    cases.push_back({"font back after a group",
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset129 B;}}\\f0\\'e9{\\f1\\'b0\\'a1}\\'e9}"s,
        u"é가é"s});
    // In the second group \dbch\af13 comes last, so c7 d1 is read in font 13 and gives 한. The
    // closing e9 follows \loch and is read in font 0 as é, although the document's code page is
    // 949.
    cases.push_back({"double-byte run in its associated font",
        "{\\rtf1\\ansi\\ansicpg949{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f13\\fnil\\fcharset129 "
        "Batang;}}"
        "\\f0 caf\\'e9 {\\hich\\af0\\dbch\\af13\\loch\\f0 x}{\\loch\\f0\\hich\\af0\\dbch\\af13 \\'c7\\'d1}\\loch\\'e9}"s,
        u"café x한é"s});
    // With no group around each entry, the semicolon and the next \f are all that part one font
    // from another.
    cases.push_back({"entries without braces",
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss\\fcharset129 Gulim;\\f1\\fcharset0 Arial;}\\f0\\'b0\\'a1\\f1\\'e9}"s,
        u"가é"s});
}

// Notes as LibreOffice writes them: the mark, then the note, an endnote with \ftnalt; each
// kind counted apart, in the document's style.
void AddNoteCases(std::vector<ReadCase>& cases)
{
    // The mark stands before the group that tells a footnote from an endnote, so its number
    // depends on what follows it. The \chftn inside the note repeats the mark and must not advance
    // the count.
    const auto note = [](const char* kind) {
        return "{\\super \\chftn{\\*\\footnote" + std::string(kind) + " \\chftn\\pard\\plain {\\tab note.}}}";
    };
    const std::string endnote = note("\\ftnalt");
    const std::string footnote = note("");
    cases.push_back({"endnotes in roman numerals unless told, footnotes apart",
        "{\\rtf1\\ansi a" + endnote + " b" + footnote + " c" + endnote + " d" + footnote + "}", u"ai b1 cii d2"});
    // The leading a is body text; the marks are A, a, B, b, upper case for footnotes and lower
    // case for endnotes.
    cases.push_back({"the styles the document sets",
        "{\\rtf1\\ansi\\ftnnauc\\aftnnalc a" + footnote + endnote + footnote + endnote + "}", u"aAaBb"});
    cases.push_back(
        {"arabic endnotes, roman footnotes", "{\\rtf1\\ftnnruc\\aftnnar a" + endnote + footnote + "}", u"a1I"});
    // Each kind counts on from its own start: footnotes 5 and 6, the endnote between them iii.
    cases.push_back(
        {"starts", "{\\rtf1\\ftnstart5\\aftnstart3\\aftnnrlc a" + footnote + endnote + footnote + "}", u"a5iii6"});
    // After four symbols the row starts over with each symbol doubled, so the fifth mark is two
    // asterisks.
    cases.push_back({"symbols", "{\\rtf1\\ftnnchi a" + footnote + footnote + footnote + footnote + footnote + "}",
        u"a*\u2020\u2021\u00A7**"});
    // With no note to tell its kind, the mark counts as a footnote and gets an arabic number.
    cases.push_back({"a mark without its note", "{\\rtf1 a{\\super\\chftn} b}", u"a1 b"});
}

// Destinations behind \* whose text a reader sees.
void AddStarredTextCases(std::vector<ReadCase>& cases)
{
    cases.push_back({"abiword's field result",
        "{\\rtf1 see {\\field{\\*\\fldinst {HYPERLINK \"https://example.org/\"}}{\\*\\fldrslt{Kelvo \\uc0\\u-19964 "
        "}}}.}",
        u"see Kelvo \uB204."});
    // Both parts carry the same text, so reading both would show it twice.
    cases.push_back({"word 97's unicode part, not its ansi part",
        "{\\rtf1\\ansi\\ansicpg1252{\\upr{snow ?}{\\*\\ud{snow \\u9731?}}} end}", u"snow \u2603 end"});
    // Only x is left out: \*\fldrslt is read even with no \field around it.
    cases.push_back(
        {"other starred destinations stay unread", "{\\rtf1{\\*\\bkmkstart x}a{\\*\\fldrslt{b}}c}", u"abc"});
}

// A document that names a character set but no code page.
void AddCharsetCases(std::vector<ReadCase>& cases)
{
    // Taken with the font cases, these rows fix an order of precedence: the character set of the
    // font, then \ansicpg, then \ansi or \mac, and code page 949 when the document names none of
    // them.
    cases.push_back({"ansi without a code page is 1252",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0 caf\\'e9, \\'a9 2024, 50\\'b0\\par}",
        u"caf\u00E9, \u00A9 2024, 50\u00B0\r\n"});
    cases.push_back({"a korean font there is still 949",
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset129 Batang;}}\\f0\\'e9\\f1\\'b0\\'a1}",
        u"\u00E9가"});
    cases.push_back({"the code page wins over the character set", "{\\rtf1\\ansi\\ansicpg949 \\'b0\\'a1}", u"가"});
    cases.push_back({"mac roman", "{\\rtf1\\mac caf\\'8e \\'a9}", u"caf\u00E9 \u00A9"});
    cases.push_back({"no character set is 949", "{\\rtf1 \\'b0\\'a1}", u"가"});
}

} // namespace

TEST_CASE("reading the body text")
{
    std::vector<ReadCase> cases;
    cases.push_back({"plain words", "{\\rtf1 Hello, world}"s, u"Hello, world"s});
    cases.push_back({"groups", "{\\rtf1 a{\\b b{\\i c}}d}"s, u"abcd"s});
    // One space after a control word belongs to the word, so none of the spaces here reaches the
    // text.
    cases.push_back({"parameters and delimiter", "{\\rtf1\\fs20 a\\li-100 b\\b0\\i c}"s, u"abc"s});
    cases.push_back({"pard is no par", "{\\rtf1 a\\pard b}"s, u"ab"s});
    cases.push_back({"par, line, tab", "{\\rtf1 a\\par b\\line c\\tab d\\par\r\n}"s, u"a\r\nb\r\nc\td\r\n"s});
    // Escaped by a backslash, a line end acts as \par; the next row shows that a bare one is
    // dropped.
    cases.push_back({"backslash before line end", "{\\rtf1 a\\\nb}"s, u"a\r\nb"s});
    cases.push_back({"raw line ends ignored", "{\\rtf1 a\r\nb\rc\nd}"s, u"abcd"s});
    cases.push_back({"escapes", "{\\rtf1 \\\\a\\{b\\}}"s, u"\\a{b}"s});
    cases.push_back({"non-breaking space, optional hyphen", "{\\rtf1 a\\~b\\-c}"s, u"a\u00A0bc"s});
    cases.push_back({"symbol words", "{\\rtf1 \\lquote a\\rquote \\ldblquote b\\rdblquote \\emdash\\endash\\bullet}"s,
        u"\u2018a\u2019\u201Cb\u201D\u2014\u2013\u2022"s});
    cases.push_back({"hex bytes, cp949 by default", "{\\rtf1 \\'b0\\'a1\\'B3\\'AA}"s, u"가나"s});
    cases.push_back({"raw bytes, cp949", "{\\rtf1\\ansicpg949 \xb0\xa1}"s, u"가"s});
    // The decoded backslash is text and must not start a control word \dir.
    cases.push_back({"cp949 keeps backslash", "{\\rtf1\\ansicpg949 C:\\'5cdir}"s, u"C:\\dir"s});
    cases.push_back({"ansicpg1252", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}"s, u"café"s});
    cases.push_back({"ansicpg65001", "{\\rtf1\\ansicpg65001 \\'ea\\'b0\\'80}"s, u"가"s});
    cases.push_back({"ansicpg932", "{\\rtf1\\ansicpg932 \\'82\\'a0}"s, u"あ"s});
    cases.push_back({"unknown code page as cp949", "{\\rtf1\\ansicpg12345 \\'b0\\'a1}"s, u"가"s});
    // b0 is the first half of a pair, and \par comes before a second half; the pending byte has to
    // be given up as U+FFFD ahead of the line break.
    cases.push_back({"byte forming no character", "{\\rtf1\\ansicpg949 a\\'b0\\par}"s, u"a\uFFFD\r\n"s});
    cases.push_back({"unicode, one fallback", "{\\rtf1 \\u44032?b}"s, u"가b"s});
    cases.push_back({"unicode, uc2 fallback", "{\\rtf1\\uc2 \\u44032\\'b0\\'a1b}"s, u"가b"s});
    cases.push_back({"unicode, uc0", "{\\rtf1\\uc0\\u44032 b}"s, u"가b"s});
    cases.push_back({"unicode, negative", "{\\rtf1 \\u-4?}"s, u"\uFFFC"s});
    // The numbers are D83D and DE00, the halves of U+1F600. The skipped fallback between them must
    // not keep them from joining.
    cases.push_back({"unicode, surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}"s, u"😀"s});
    cases.push_back({"uc scoped to its group", "{\\rtf1{\\uc2\\u44032\\'b0\\'a1}\\u44032?x}"s, u"가가x"s});
    // Three fallback characters are announced but the group closes after one; the remaining count
    // is dropped there, or x would be lost.
    cases.push_back({"fallback ends with the group", "{\\rtf1{\\uc3\\u44032?}x}"s, u"가x"s});
    cases.push_back({"font table", "{\\rtf1{\\fonttbl{\\f0\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}}a}"s, u"a"s});
    cases.push_back({"colour table", "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}a}"s, u"a"s});
    cases.push_back({"style sheet", "{\\rtf1{\\stylesheet{\\s0 Normal;}}a}"s, u"a"s});
    cases.push_back({"info", "{\\rtf1{\\info{\\title T}{\\author A}}a}"s, u"a"s});
    cases.push_back({"picture", "{\\rtf1{\\pict\\pngblip 89504e47}a}"s, u"a"s});
    cases.push_back({"binary data", "{\\rtf1{\\pict\\bin4 }}{\\}a}"s, u"a"s});
    cases.push_back({"starred destination", "{\\rtf1{\\*\\unknown{x}y}a}"s, u"a"s});
    cases.push_back(
        {"field shows its result", "{\\rtf1{\\field{\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}}"s, u"link"s});
    cases.push_back({"unknown word ignored", "{\\rtf1\\madeup7 a}"s, u"a"s});
    cases.push_back({"bytes after the end ignored", "{\\rtf1 a}junk{"s, u"a"s});
    // Sets the lower bound for a nesting limit: 500 groups must read, while the malformed cases
    // expect 100000 to be refused.
    cases.push_back({"nested 500 deep", Nested(500), u"x"s});
    // Covers both places a note can stand: inside the group of its mark, and after that group has
    // closed.
    cases.push_back({"footnote marks, not the notes",
        "{\\rtf1 a{{\\super \\loch \\chftn{\\*\\footnote \\chftn\\pard\\plain{\\dbch \\tab note}}}} b"
        "{\\super\\chftn}{\\*\\footnote\\chftn\\~\\plain\\pard x}.}"s,
        u"a1 b2."s});
    AddNoteCases(cases);
    AddStarredTextCases(cases);
    AddCharsetCases(cases);
    AddListCases(cases);
    AddFontCodePageCases(cases);
    // The line end after the empty paragraph is ignored, but the two spaces that follow it are
    // text. The s suffix keeps the final NUL, which lies past the closing brace and is ignored.
    cases.push_back({"wordpad document",
        "{\\rtf1\\ansi\\ansicpg949\\deff0\\nouicompat\\deflang1033\\deflangfe1042"
        "{\\fonttbl{\\f0\\fnil\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang18 \\'c7\\'d1\\'b1\\'db \\'b9\\'ae"
        "\\'bc\\'ad\\par\r\n\\par\r\n  \\u9731?\\par\r\n}\r\n\0"s,
        u"한글 문서\r\n\r\n  ☃\r\n"s});
    for (const ReadCase& c : cases) {
        CAPTURE(c.name);
        // Comparing optionals makes a refused document a failed check, distinct from a document
        // whose text is empty.
        CHECK(ReadRichText(c.document) == std::optional(c.text));
    }
}

TEST_CASE("malformed documents are none")
{
    struct Case {
        const char* name;
        std::string document;
    };
    // The two parameter rows fail on different rules: one has too many digits, while 9999999999
    // has ten but exceeds 2147483647. The deep nesting is refused as a document, where a reader
    // that called itself for each group could run out of stack.
    const Case cases[] = {
        {"empty", ""s},
        {"plain text", "hello"s},
        {"space before the start", " {\\rtf1 a}"s},
        {"truncated in text", "{\\rtf1 abc"s},
        {"truncated in a group", "{\\rtf1 {\\b abc}"s},
        {"truncated after backslash", "{\\rtf1 abc\\"s},
        {"truncated hex byte", "{\\rtf1 \\'b"s},
        {"bad hex byte", "{\\rtf1 \\'zz}"s},
        {"nested too deep", Nested(100000)},
        {"parameter of 11 digits", "{\\rtf1\\fs12345678901 a}"s},
        {"parameter beyond 32 bits", "{\\rtf1\\fs9999999999 a}"s},
        {"unicode beyond 16 bits", "{\\rtf1\\u70000 a}"s},
        {"negative uc", "{\\rtf1\\uc-1 a}"s},
        {"binary beyond the end", "{\\rtf1\\bin999999 ab}"s},
        {"negative binary length", "{\\rtf1\\bin-5 ab}"s},
        {"control word too long", "{\\rtf1\\" + std::string(40, 'a') + " b}"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CHECK(ReadRichText(c.document) == std::nullopt);
    }
}

TEST_CASE("a written document reads back as its text")
{
    struct Case {
        const char* name;
        std::u16string text;
        // Differs from text only where a lone CR or LF goes in, since every break reads back as CR
        // LF.
        std::u16string readBack;
    };
    const auto same = [](const char* name, const std::u16string& text) { return Case{name, text, text}; };
    const Case cases[] = {
        same("empty", u""s),
        same("korean", u"가나다 똠방각하\r\n한글 문서\r\n"s),
        same("symbols", u"①※☆ — “인용” ™ €\r\n"s),
        same("beyond cp949", u"☃ 😀 \u00A0\uFFFD\r\n"s),
        same("braces and backslashes", u"{a} \\b\\ }{ \\par\\'b0\r\n"s),
        same("empty lines", u"\r\n\r\na\r\n\r\n\r\nb\r\n"s),
        same("tabs and spaces", u"\t a  \tb \r\n"s),
        same("digits after hangul", u"가123 나-4\r\n"s),
        same("control bytes", u"a\u0001b\u001Ac\u007F"s),
        same("no final break", u"a\r\nb"s),
        Case{"lone breaks as CR LF", u"a\rb\nc\n\rd"s, u"a\r\nb\r\nc\r\n\r\nd"s},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // A round trip shows only that writer and reader agree; the test below pins the bytes
        // other programs get to see.
        CHECK(ReadRichText(WriteRichText(c.text)) == std::optional(c.readBack));
    }
}

TEST_CASE("the written form")
{
    const std::string document = WriteRichText(u"가\u263A");

    CHECK(document.starts_with("{\\rtf1\\ansi\\ansicpg949"));
    CHECK(document.find("\\fcharset129 \\'b1\\'bc\\'b8\\'b2;") != std::string::npos); // 굴림
    // 가 is 44032, above 32767, so it is written as 44032 - 65536 = -21504.
    CHECK(document.find("\\uc2\\u-21504\\'b0\\'a1") != std::string::npos);            // 가 with its cp949 bytes
    CHECK(document.find("\\uc1\\u9786\\'3f") != std::string::npos);                   // ☺ has no cp949 code
    CHECK(document.ends_with('}'));
    // Where char is signed, a high byte is negative and would pass the comparison without the
    // cast.
    CHECK(std::ranges::all_of(document, [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}
