// Reading the body text of Rich Text Format documents, failing on malformed ones, and
// writing documents that read back as the same text.

#include "RichText.h"

#include <QTest>

using namespace kelvo::documents;
using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray Nested(int depth)
{
    return "{\\rtf1 " + QByteArray(depth, '{') + "x" + QByteArray(depth, '}') + "}";
}

// Lists as word processors write them: the number or bullet worked out in \listtext (or
// \pntext), a bullet often as a byte of a symbol font.
void AddListRows()
{
    QTest::newRow("libreoffice")
        << "{\\rtf1\\ansi\\deff4{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
           "{\\f1\\froman\\fprq2\\fcharset2 Symbol;}{\\f7\\fnil\\fprq0\\fcharset0 StarSymbol{\\*\\falt Arial Unicode MS};}}\r\n"
           "\\pard\\plain \\s35\\loch\\sb86\\sa86{\\listtext\\pard\\plain  1.\\tab}\\ilvl0\\ls2 \\li720\\fi-360\\ltrpar{\\dbch\r\n"
           "\\u52395\\'3f\\u51704\\'3f}\r\n\\par \\pard\\plain \\s35{\\listtext\\pard\\plain \\rtlch\\af7\\afs18 \\ltrch\\hich\\af7"
           "\\loch\\f7\\fs18\\dbch\\af7 \\u8226\\'95\\tab}\\ilvl0\\ls3 {\\dbch\r\n\\u44544\\'3f}\r\n\\par }"_ba
        << u" 1.\t첫째\r\n•\t글\r\n"_s;
    // An unnumbered heading in LibreOffice's outline list: a list text of a lone tab.
    QTest::newRow("libreoffice heading")
        << "{\\rtf1\\ansi\\deff4{\\fonttbl{\\f5\\fswiss\\fprq2\\fcharset0 Liberation Sans;}}\r\n"
           "\\pgndec\\pard\\plain \\s1\\rtlch\\af9\\afs32\\ab \\ltrch\\hich\\af5\\loch\\ilvl0\\outlinelevel0\\sb240\\sa120"
           "\\keepn\\f5\\fs32\\b\\dbch\\af8{\\listtext\\pard\\plain \\tab}\\ls1 \\li0\\ri0\\lin0\\rin0\\fi0\\ql\\tx0\\ltrpar"
           "{\\dbch\r\n{\\*\\bkmkstart \\u52395\\'3f\\u51704\\'3f-\\u51109\\'3f}\\u52395\\'3f\\u51704\\'3f \\u51109\\'3f"
           "{\\*\\bkmkend \\u52395\\'3f\\u51704\\'3f-\\u51109\\'3f}}\r\n"
           "\\par \\pard\\plain \\s53\\loch\\sb86\\sa86\\ql\\ltrpar{\\dbch\r\n\\u48376\\'3f\\u47928\\'3f}{\\loch\r\n.}\r\n"
           "\\par \\pard\\plain \\s33\\loch\\sb86\\sa86{\\listtext\\pard\\plain  1.\\tab}\\ilvl0\\ls2 \\li720\\ri0\\lin720"
           "\\rin0\\fi-360\\ql\\sb0\\sa0\\ltrpar{\\dbch\r\n\\u52395\\'3f\\u51704\\'3f}\r\n\\par }"_ba
        << u"첫째 장\r\n본문.\r\n 1.\t첫째\r\n"_s;
    QTest::newRow("blank list text, last paragraph without par")
        << "{\\rtf1{\\listtext \\tab  }x\\par{\\listtext\\tab}y}"_ba << u"x\r\ny"_s;
    QTest::newRow("symbol and wingdings bytes")
        << "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fnil\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}"
           "{\\f3\\fbidi \\froman\\fcharset2\\fprq2{\\*\\panose 05050102010706020507}Symbol;}{\\f10\\fnil Wingdings;}}"
           "{\\listtext\\pard\\plain\\f3\\fs20 \\'b7\\tab}\\f0 \\'c7\\'d1\\par{\\listtext\\f10 \\'a7\\tab}\\'b1\\'db\\par}"_ba
        << u"•\t한\r\n•\t글\r\n"_s;
    QTest::newRow("symbol font's private-use code")
        << "{\\rtf1{\\listtext\\f0 \\u-3913\\'b7\\tab}x\\par}"_ba << u"•\tx\r\n"_s;
    QTest::newRow("pntext")
        << "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}"
           "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\f0 item\\par"
           "{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}second\\par}"_ba
        << u"•\titem\r\n1.\tsecond\r\n"_s;
    QTest::newRow("abiword bullet")
        << "{\\rtf1{\\listtext\\pard\\fi-431\\li720\\bullet \t}\\pard\\plain{\\ltrpar\\ql\\fi-431\\li720\\s28"
           "{\\*\\pn\\pnql\\pnstart0\\pnlvlblt{\\pntxtb\\bullet}}\\ls2\\ilvl0{\\s28\\f1\\fs24 x}\\par}}"_ba
        << u"•\tx\r\n"_s;
    // AbiWord leaves the number out of \listtext and describes it in \pn.
    const QByteArray abiwordItem = "{\\listtext\\pard\\fi-431\\li720  \t}\\pard\\plain{\\ltrpar\\ql\\fi-431\\li720\\s28"
                                   "{\\*\\pn\\pnql\\pnstart1\\pnlvlbody\\pndec{\\pntxtb }{\\pntxta .}}\\fn-431\\li720\\ls";
    QTest::newRow("abiword numbers")
        << "{\\rtf1" + abiwordItem + "1\\ilvl0{\\s28 a}{\\s28\\par}}" + abiwordItem + "1\\ilvl0{\\s28 b}{\\s28\\par}}"
               + abiwordItem + "3\\ilvl0{\\s28 c}{\\s28\\par}}}"
        << u"1.\ta\r\n2.\tb\r\n1.\tc\r\n"_s;
    QTest::newRow("described roman number")
        << "{\\rtf1{\\listtext\t}{\\*\\pn\\pnlvlbody\\pnlcrm\\pnstart4{\\pntxtb (}{\\pntxta )}}x\\par}"_ba
        << u"(iv)\tx\r\n"_s;
    QTest::newRow("described letter past z")
        << "{\\rtf1{\\listtext\t}{\\*\\pn\\pnlvlbody\\pnucltr\\pnstart27}x\\par}"_ba << u"AA\tx\r\n"_s;
    QTest::newRow("described bullet")
        << "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}{\\listtext \t}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}x\\par"
           "{\\listtext \t}{\\*\\pn\\pnlvlblt{\\pntxtb -}}y\\par}"_ba
        << u"•\tx\r\n-\ty\r\n"_s;
    QTest::newRow("number written out wins")
        << "{\\rtf1{\\listtext 3.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1}x\\par}"_ba << u"3.\tx\r\n"_s;
    QTest::newRow("description without list text")
        << "{\\rtf1{\\*\\pn\\pnlvlbody\\pndec\\pnstart1}x\\par}"_ba << u"x\r\n"_s;
    QTest::newRow("symbol font outside lists") << "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1 a}"_ba << u"a"_s;
}

// \'hh bytes in the code page of the font they are written in: its \cpgN, else its
// character set's, else the document's.
void AddFontCodePageRows()
{
    const auto inFont = [](const char* fontWords, const char* bytes) {
        return "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil" + QByteArray(fontWords)
             + " X;}}\\f1 " + QByteArray(bytes) + "\\f0  caf\\'e9}";
    };
    QTest::newRow("korean written on a western system")
        << inFont("\\fcharset129", "\\'8cc\\'b9\\'e6\\'b0\\'a2\\'c7\\'cf\\'b4\\'c2 \\'81A\\'c0\\'bb")
        << u"똠방각하는 갂을 café"_s;
    QTest::newRow("japanese") << inFont("\\fcharset128", "\\'82\\'a0") << u"あ café"_s;
    QTest::newRow("simplified chinese") << inFont("\\fcharset134", "\\'c4\\'e3") << u"你 café"_s;
    QTest::newRow("traditional chinese") << inFont("\\fcharset136", "\\'a4\\'a4") << u"中 café"_s;
    QTest::newRow("cyrillic") << inFont("\\fcharset204", "\\'cf\\'f0\\'e8") << u"При café"_s;
    QTest::newRow("greek") << inFont("\\fcharset161", "\\'e1") << u"α café"_s;
    QTest::newRow("central european") << inFont("\\fcharset238", "\\'9a") << u"š café"_s;
    QTest::newRow("turkish") << inFont("\\fcharset162", "\\'fd") << u"ı café"_s;
    QTest::newRow("baltic") << inFont("\\fcharset186", "\\'e0") << u"ą café"_s;
    QTest::newRow("code page of the font") << inFont("\\fcharset0\\cpg949", "\\'b0\\'a1") << u"가 café"_s;
    QTest::newRow("default character set: the document's")
        << "{\\rtf1\\ansi\\ansicpg949{\\fonttbl{\\f0\\fnil\\fcharset1 X;}}\\f0\\'b0\\'a1}"_ba << u"가"_s;
    QTest::newRow("font not in the table: the document's")
        << "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset129 X;}}\\f5\\'cf}"_ba << u"П"_s;
    QTest::newRow("default font")
        << "{\\rtf1\\ansi\\ansicpg1252\\deff1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset129 B;}}\\'b0\\'a1}"_ba
        << u"가"_s;
    QTest::newRow("font back after a group")
        << "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset129 B;}}\\f0\\'e9{\\f1\\'b0\\'a1}\\'e9}"_ba
        << u"é가é"_s;
    QTest::newRow("double-byte run in its associated font")
        << "{\\rtf1\\ansi\\ansicpg949{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f13\\fnil\\fcharset129 Batang;}}"
           "\\f0 caf\\'e9 {\\hich\\af0\\dbch\\af13\\loch\\f0 x}{\\loch\\f0\\hich\\af0\\dbch\\af13 \\'c7\\'d1}\\loch\\'e9}"_ba
        << u"café x한é"_s;
    QTest::newRow("entries without braces")
        << "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss\\fcharset129 Gulim;\\f1\\fcharset0 Arial;}\\f0\\'b0\\'a1\\f1\\'e9}"_ba
        << u"가é"_s;
}

} // namespace

class RichTextTest : public QObject {
    Q_OBJECT

private slots:
    void testRead_data();
    void testRead();

    void testReadFails_data();
    void testReadFails();
    void testRoundTrip_data();
    void testRoundTrip();
    void testWrittenForm();
};

void RichTextTest::testRead_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain words") << "{\\rtf1 Hello, world}"_ba << u"Hello, world"_s;
    QTest::newRow("groups") << "{\\rtf1 a{\\b b{\\i c}}d}"_ba << u"abcd"_s;
    QTest::newRow("parameters and delimiter")
        << "{\\rtf1\\fs20 a\\li-100 b\\b0\\i c}"_ba << u"abc"_s;
    QTest::newRow("pard is no par") << "{\\rtf1 a\\pard b}"_ba << u"ab"_s;
    QTest::newRow("par, line, tab")
        << "{\\rtf1 a\\par b\\line c\\tab d\\par\r\n}"_ba << u"a\r\nb\r\nc\td\r\n"_s;
    QTest::newRow("backslash before line end") << "{\\rtf1 a\\\nb}"_ba << u"a\r\nb"_s;
    QTest::newRow("raw line ends ignored") << "{\\rtf1 a\r\nb\rc\nd}"_ba << u"abcd"_s;
    QTest::newRow("escapes") << "{\\rtf1 \\\\a\\{b\\}}"_ba << u"\\a{b}"_s;
    QTest::newRow("non-breaking space, optional hyphen") << "{\\rtf1 a\\~b\\-c}"_ba << u"a\u00A0bc"_s;
    QTest::newRow("symbol words")
        << "{\\rtf1 \\lquote a\\rquote \\ldblquote b\\rdblquote \\emdash\\endash\\bullet}"_ba
        << u"\u2018a\u2019\u201Cb\u201D\u2014\u2013\u2022"_s;
    QTest::newRow("hex bytes, cp949 by default") << "{\\rtf1 \\'b0\\'a1\\'B3\\'AA}"_ba << u"가나"_s;
    QTest::newRow("raw bytes, cp949") << "{\\rtf1\\ansicpg949 \xb0\xa1}"_ba << u"가"_s;
    QTest::newRow("cp949 keeps backslash") << "{\\rtf1\\ansicpg949 C:\\'5cdir}"_ba << u"C:\\dir"_s;
    QTest::newRow("ansicpg1252") << "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}"_ba << u"café"_s;
    QTest::newRow("ansicpg65001") << "{\\rtf1\\ansicpg65001 \\'ea\\'b0\\'80}"_ba << u"가"_s;
    QTest::newRow("ansicpg932") << "{\\rtf1\\ansicpg932 \\'82\\'a0}"_ba << u"あ"_s;
    QTest::newRow("unknown code page as cp949") << "{\\rtf1\\ansicpg12345 \\'b0\\'a1}"_ba << u"가"_s;
    QTest::newRow("byte forming no character")
        << "{\\rtf1\\ansicpg949 a\\'b0\\par}"_ba << u"a\uFFFD\r\n"_s;
    QTest::newRow("unicode, one fallback") << "{\\rtf1 \\u44032?b}"_ba << u"가b"_s;
    QTest::newRow("unicode, uc2 fallback") << "{\\rtf1\\uc2 \\u44032\\'b0\\'a1b}"_ba << u"가b"_s;
    QTest::newRow("unicode, uc0") << "{\\rtf1\\uc0\\u44032 b}"_ba << u"가b"_s;
    QTest::newRow("unicode, negative") << "{\\rtf1 \\u-4?}"_ba << u"\uFFFC"_s;
    QTest::newRow("unicode, surrogate pair") << "{\\rtf1 \\u-10179?\\u-8704?}"_ba << u"😀"_s;
    QTest::newRow("uc scoped to its group")
        << "{\\rtf1{\\uc2\\u44032\\'b0\\'a1}\\u44032?x}"_ba << u"가가x"_s;
    QTest::newRow("fallback ends with the group") << "{\\rtf1{\\uc3\\u44032?}x}"_ba << u"가x"_s;
    QTest::newRow("font table")
        << "{\\rtf1{\\fonttbl{\\f0\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}}a}"_ba << u"a"_s;
    QTest::newRow("colour table") << "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}a}"_ba << u"a"_s;
    QTest::newRow("style sheet") << "{\\rtf1{\\stylesheet{\\s0 Normal;}}a}"_ba << u"a"_s;
    QTest::newRow("info") << "{\\rtf1{\\info{\\title T}{\\author A}}a}"_ba << u"a"_s;
    QTest::newRow("picture") << "{\\rtf1{\\pict\\pngblip 89504e47}a}"_ba << u"a"_s;
    QTest::newRow("binary data") << "{\\rtf1{\\pict\\bin4 }}{\\}a}"_ba << u"a"_s;
    QTest::newRow("starred destination") << "{\\rtf1{\\*\\unknown{x}y}a}"_ba << u"a"_s;
    QTest::newRow("field shows its result")
        << "{\\rtf1{\\field{\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}}"_ba << u"link"_s;
    QTest::newRow("unknown word ignored") << "{\\rtf1\\madeup7 a}"_ba << u"a"_s;
    QTest::newRow("bytes after the end ignored") << "{\\rtf1 a}junk{"_ba << u"a"_s;
    QTest::newRow("nested 500 deep") << Nested(500) << u"x"_s;
    QTest::newRow("footnote marks, not the notes")
        << "{\\rtf1 a{{\\super \\loch \\chftn{\\*\\footnote \\chftn\\pard\\plain{\\dbch \\tab note}}}} b"
           "{\\super\\chftn}{\\*\\footnote\\chftn\\~\\plain\\pard x}.}"_ba
        << u"a1 b2."_s;
    AddListRows();
    AddFontCodePageRows();
    QTest::newRow("wordpad document")
        << "{\\rtf1\\ansi\\ansicpg949\\deff0\\nouicompat\\deflang1033\\deflangfe1042"
           "{\\fonttbl{\\f0\\fnil\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}}\r\n"
           "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
           "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang18 \\'c7\\'d1\\'b1\\'db \\'b9\\'ae"
           "\\'bc\\'ad\\par\r\n\\par\r\n  \\u9731?\\par\r\n}\r\n\0"_ba
        << u"한글 문서\r\n\r\n  ☃\r\n"_s;
}

void RichTextTest::testRead()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, text);

    const std::optional<QString> read = ReadRichText(document);
    QVERIFY(read);
    QCOMPARE(*read, text);
}

void RichTextTest::testReadFails_data()
{
    QTest::addColumn<QByteArray>("document");

    QTest::newRow("empty") << ""_ba;
    QTest::newRow("plain text") << "hello"_ba;
    QTest::newRow("space before the start") << " {\\rtf1 a}"_ba;
    QTest::newRow("truncated in text") << "{\\rtf1 abc"_ba;
    QTest::newRow("truncated in a group") << "{\\rtf1 {\\b abc}"_ba;
    QTest::newRow("truncated after backslash") << "{\\rtf1 abc\\"_ba;
    QTest::newRow("truncated hex byte") << "{\\rtf1 \\'b"_ba;
    QTest::newRow("bad hex byte") << "{\\rtf1 \\'zz}"_ba;
    QTest::newRow("nested too deep") << Nested(100000);
    QTest::newRow("parameter of 11 digits") << "{\\rtf1\\fs12345678901 a}"_ba;
    QTest::newRow("parameter beyond 32 bits") << "{\\rtf1\\fs9999999999 a}"_ba;
    QTest::newRow("unicode beyond 16 bits") << "{\\rtf1\\u70000 a}"_ba;
    QTest::newRow("negative uc") << "{\\rtf1\\uc-1 a}"_ba;
    QTest::newRow("binary beyond the end") << "{\\rtf1\\bin999999 ab}"_ba;
    QTest::newRow("negative binary length") << "{\\rtf1\\bin-5 ab}"_ba;
    QTest::newRow("control word too long") << "{\\rtf1\\" + QByteArray(40, 'a') + " b}";
}

void RichTextTest::testReadFails()
{
    QFETCH(QByteArray, document);
    QCOMPARE(ReadRichText(document), std::nullopt);
}

void RichTextTest::testRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");

    const auto same = [](const QString& text) { return std::pair{text, text}; };
    const auto rows = {
        std::pair{"empty", same(u""_s)},
        std::pair{"korean", same(u"가나다 똠방각하\r\n한글 문서\r\n"_s)},
        std::pair{"symbols", same(u"①※☆ — “인용” ™ €\r\n"_s)},
        std::pair{"beyond cp949", same(u"☃ 😀 \u00A0\uFFFD\r\n"_s)},
        std::pair{"braces and backslashes", same(u"{a} \\b\\ }{ \\par\\'b0\r\n"_s)},
        std::pair{"empty lines", same(u"\r\n\r\na\r\n\r\n\r\nb\r\n"_s)},
        std::pair{"tabs and spaces", same(u"\t a  \tb \r\n"_s)},
        std::pair{"digits after hangul", same(u"가123 나-4\r\n"_s)},
        std::pair{"control bytes", same(u"a\u0001b\u001Ac\u007F"_s)},
        std::pair{"no final break", same(u"a\r\nb"_s)},
        std::pair{"lone breaks as CR LF", std::pair{u"a\rb\nc\n\rd"_s, u"a\r\nb\r\nc\r\n\r\nd"_s}},
    };
    for (const auto& [name, texts] : rows)
        QTest::newRow(name) << texts.first << texts.second;
}

void RichTextTest::testRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);

    const std::optional<QString> read = ReadRichText(WriteRichText(text));
    QVERIFY(read);
    QCOMPARE(*read, readBack);
}

void RichTextTest::testWrittenForm()
{
    const QByteArray document = WriteRichText(u"가\u263A"_s);

    QVERIFY(document.startsWith("{\\rtf1\\ansi\\ansicpg949"));
    QVERIFY(document.contains("\\fcharset129 \\'b1\\'bc\\'b8\\'b2;")); // 굴림
    QVERIFY(document.contains("\\uc2\\u-21504\\'b0\\'a1"));          // 가 with its cp949 bytes
    QVERIFY(document.contains("\\uc1\\u9786\\'3f"));                 // ☺ has no cp949 code
    QVERIFY(document.endsWith('}'));
    QVERIFY(std::ranges::all_of(document, [](char c) { return uchar(c) < 0x80; }));
}

QTEST_GUILESS_MAIN(RichTextTest)
#include "test_rich_text.moc"
