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
