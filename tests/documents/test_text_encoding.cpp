// Decoding document bytes for display and encoding characters, code page 949 as Windows has it.

#include "TextEncoding.h"

#include <QTest>

using namespace kelvo::documents;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(kelvo::documents::TextEncoding)

class TextEncodingTest : public QObject {
    Q_OBJECT

private slots:
    void testDecode_data();
    void testDecode();
    void testEncode_data();
    void testEncode();
    void testEncodeCp949Exactly_data();
    void testEncodeCp949Exactly();
    void testEncodeExactly_data();
    void testEncodeExactly();
    void testPlainTextAdoptsBytes_data();
    void testPlainTextAdoptsBytes();
};

void TextEncodingTest::testDecode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("text");

    const auto cp949 = TextEncoding::Cp949;
    const auto utf8 = TextEncoding::Utf8;
    QTest::newRow("cp949 hangul") << "\xb0\xa1\xb3\xaa"_ba << cp949 << u"가나"_s;
    QTest::newRow("cp949 extended hangul") << "\x8c\x63\x81\x41"_ba << cp949 << u"똠갂"_s;
    QTest::newRow("cp949 backslash") << "C:\\dir"_ba << cp949 << u"C:\\dir"_s;
    QTest::newRow("cp949 lead byte before ascii") << "\xb0 z"_ba << cp949 << u"\uFFFD z"_s;
    QTest::newRow("cp949 lead byte at the end") << "a\xb0"_ba << cp949 << u"a\uFFFD"_s;
    QTest::newRow("cp949 pair without character") << "\xa2\xe8z"_ba << cp949 << u"\uFFFDz"_s;
    QTest::newRow("utf-8 invalid byte") << "a\xff" "b"_ba << utf8 << u"a\uFFFDb"_s;
    QTest::newRow("utf-8 cut at the end") << "a\xea\xb0"_ba << utf8 << u"a\uFFFD\uFFFD"_s;
}

void TextEncodingTest::testDecode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, text);
    QCOMPARE(DecodeText(bytes, encoding), text);
}

void TextEncodingTest::testEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("cp949 hangul and backslash")
        << u"가똠\\"_s << TextEncoding::Cp949 << "\xb0\xa1\x8c\x63\\"_ba;
    QTest::newRow("cp949 lacks the character") << u"a☃"_s << TextEncoding::Cp949 << "a?"_ba;
    QTest::newRow("utf-8") << u"가☃"_s << TextEncoding::Utf8 << "가☃"_ba;
}

void TextEncodingTest::testEncode()
{
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    QFETCH(QByteArray, bytes);
    QCOMPARE(EncodeText(text, encoding), bytes);
}

void TextEncodingTest::testEncodeCp949Exactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QByteArray>>("bytes");

    QTest::newRow("empty") << u""_s << std::optional(""_ba);
    QTest::newRow("every character there") << u"가 a"_s << std::optional("\xb0\xa1 a"_ba);
    QTest::newRow("one character missing") << u"가☃"_s << std::optional<QByteArray>();
    QTest::newRow("replacement character") << u"\uFFFD"_s << std::optional<QByteArray>();
}

void TextEncodingTest::testEncodeCp949Exactly()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QByteArray>, bytes);
    QCOMPARE(EncodeCp949(text), bytes);
}

void TextEncodingTest::testEncodeExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<std::optional<QByteArray>>("bytes");

    const auto cp949 = TextEncoding::Cp949;
    const auto utf8 = TextEncoding::Utf8;
    QTest::newRow("cp949 empty") << u""_s << cp949 << std::optional(""_ba);
    QTest::newRow("cp949 hangul") << u"한글 "_s << cp949 << std::optional("\xc7\xd1\xb1\xdb "_ba);
    QTest::newRow("cp949 lacks the character") << u"a☃"_s << cp949 << std::optional<QByteArray>();
    QTest::newRow("cp949 question mark") << u"?"_s << cp949 << std::optional("?"_ba);
    QTest::newRow("utf-8 any character") << u"한☃😀"_s << utf8 << std::optional(u"한☃😀"_s.toUtf8());
    QTest::newRow("utf-8 lone surrogate") << QString(QChar(0xD800)) << utf8 << std::optional<QByteArray>();
}

void TextEncodingTest::testEncodeExactly()
{
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    QFETCH(std::optional<QByteArray>, bytes);
    QCOMPARE(EncodeExactly(text, encoding), bytes);
}

void TextEncodingTest::testPlainTextAdoptsBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qsizetype>("markSize");

    QTest::newRow("cp949") << "\xb0\xa1\r\n"_ba << qsizetype(0);
    QTest::newRow("utf-8") << "가\r\n"_ba << qsizetype(0);
    QTest::newRow("utf-8 with mark") << "\xef\xbb\xbf가\r\n"_ba << qsizetype(3);
}

// A document of tens of megabytes must not be copied on its way from the file.
void TextEncodingTest::testPlainTextAdoptsBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(qsizetype, markSize);

    file.detach(); // the table holds the row's bytes too
    const char* start = file.constData();
    const TextDocument document = PlainTextDocument(std::move(file));
    QCOMPARE(static_cast<const void*>(document.text.constData()), static_cast<const void*>(start + markSize));
}

QTEST_GUILESS_MAIN(TextEncodingTest)
#include "test_text_encoding.moc"
