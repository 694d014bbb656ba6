#include "ByteText.h"
#include "TextPrimitives.h"

#include <QTest>

#include <limits>

using namespace kelvo;
using namespace kelvo::reference;
using namespace kelvo::test;

class TestTextPrimitives : public QObject {
    Q_OBJECT

private slots:
    void textToLines_data();
    void textToLines();
    void linesToText_data();
    void linesToText();
    void isBlankLine_data();
    void isBlankLine();
    void subBytes_data();
    void subBytes();
    void hasPrefix_data();
    void hasPrefix();
    void replaceAll_data();
    void replaceAll();
    void caseTableFoldsOnlyAsciiLetters();
};

void TestTextPrimitives::textToLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("lines");

    QTest::newRow("empty text") << QByteArray() << QByteArrayList{};
    QTest::newRow("one line, no break") << QByteArray("a") << QByteArrayList{"a"};
    QTest::newRow("CR LF at the end adds no line") << QByteArray("a\r\n") << QByteArrayList{"a"};
    QTest::newRow("two CR LF") << QByteArray("a\r\n\r\n") << QByteArrayList{"a", ""};
    QTest::newRow("only CR LF") << QByteArray("\r\n") << QByteArrayList{""};
    QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArrayList{"a", "b"};
    QTest::newRow("lone LF") << QByteArray("a\nb") << QByteArrayList{"a", "b"};
    QTest::newRow("LF CR ends two lines") << QByteArray("a\n\rb") << QByteArrayList{"a", "", "b"};
    QTest::newRow("CR CR LF ends two lines") << QByteArray("a\r\r\nb") << QByteArrayList{"a", "", "b"};
    QTest::newRow("lone CR at the end") << QByteArray("a\r") << QByteArrayList{"a"};
    QTest::newRow("LF LF") << QByteArray("\n\n") << QByteArrayList{"", ""};
    QTest::newRow("NUL ends the text") << QByteArray("a\0b\r\nc", 6) << QByteArrayList{"a"};
    QTest::newRow("NUL first") << QByteArray("\0a", 2) << QByteArrayList{};
    QTest::newRow("NUL right after a break") << QByteArray("a\r\n\0b", 5) << QByteArrayList{"a"};
    QTest::newRow("other bytes stay")
        << QByteArray("\t\x0c\x1a\xb0\xa1\x7f \r\n") << QByteArrayList{"\t\x0c\x1a\xb0\xa1\x7f "};
}

void TestTextPrimitives::textToLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, lines);
    QCOMPARE(Bytes(TextToLines(View(text))), lines);
}

void TestTextPrimitives::linesToText_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("no lines") << QByteArrayList{} << QByteArray();
    QTest::newRow("one empty line") << QByteArrayList{""} << QByteArray("\r\n");
    QTest::newRow("two lines") << QByteArrayList{"a", "b"} << QByteArray("a\r\nb\r\n");
    QTest::newRow("blank and Hangul") << QByteArrayList{" \t", "", "\xb0\xa1"}
                                      << QByteArray(" \t\r\n\r\n\xb0\xa1\r\n");
}

void TestTextPrimitives::linesToText()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, text);
    const ByteString result = LinesToText(Lines(lines));
    QCOMPARE(Bytes(result), text);
    QCOMPARE(Bytes(TextToLines(result)), lines); // the way back is lossless
}

void TestTextPrimitives::isBlankLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("blank");

    QByteArray everyBlankByte;
    for (int c = 0x00; c <= 0x20; ++c)
        everyBlankByte += char(c);

    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("spaces and tabs") << QByteArray("  \t \t") << true;
    QTest::newRow("form feed") << QByteArray("\x0c") << true;
    QTest::newRow("0x1A") << QByteArray("\x1a") << true;
    QTest::newRow("every byte 0x00..0x20") << everyBlankByte << true;
    QTest::newRow("0x21") << QByteArray("!") << false;
    QTest::newRow("DEL") << QByteArray("\x7f") << false;
    QTest::newRow("ideographic space") << QByteArray("\xa1\xa1") << false;
    QTest::newRow("text after spaces") << QByteArray("   a") << false;
    QTest::newRow("text before spaces") << QByteArray("a   ") << false;
}

void TestTextPrimitives::isBlankLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, blank);
    QCOMPARE(IsBlankLine(View(line)), blank);
}

void TestTextPrimitives::subBytes_data()
{
    QTest::addColumn<QByteArray>("s");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("result");

    const int most = std::numeric_limits<std::int32_t>::max();
    QTest::newRow("count past the end") << QByteArray("abc") << 2 << 10 << QByteArray("bc");
    QTest::newRow("index past the end") << QByteArray("abc") << 4 << 1 << QByteArray();
    QTest::newRow("index 0 counts as 1") << QByteArray("abc") << 0 << 2 << QByteArray("ab");
    QTest::newRow("negative index counts as 1") << QByteArray("abc") << -5 << 1 << QByteArray("a");
    QTest::newRow("negative count") << QByteArray("abc") << 1 << -1 << QByteArray();
    QTest::newRow("count 0") << QByteArray("abc") << 3 << 0 << QByteArray();
    QTest::newRow("last byte") << QByteArray("abc") << 3 << 1 << QByteArray("c");
    QTest::newRow("largest index and count") << QByteArray("abc") << most << most << QByteArray();
    QTest::newRow("empty string") << QByteArray() << 1 << 1 << QByteArray();
}

void TestTextPrimitives::subBytes()
{
    QFETCH(QByteArray, s);
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(QByteArray, result);
    QCOMPARE(Bytes(SubBytes(View(s), index, count)), result);
}

void TestTextPrimitives::hasPrefix_data()
{
    QTest::addColumn<QByteArray>("s");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("result");

    QTest::newRow("two spaces before x") << QByteArray("  x") << QByteArray("  ") << true << true;
    QTest::newRow("prefix longer than s") << QByteArray(" ") << QByteArray("  ") << true << false;
    QTest::newRow("empty prefix") << QByteArray("abc") << QByteArray() << false << true;
    QTest::newRow("empty prefix of empty s") << QByteArray() << QByteArray() << false << true;
    QTest::newRow("folded: abc has AB") << QByteArray("abc") << QByteArray("AB") << true << true;
    QTest::newRow("folded: ABC has ab") << QByteArray("ABC") << QByteArray("ab") << true << true;
    QTest::newRow("exact: abc has not AB") << QByteArray("abc") << QByteArray("AB") << false << false;
    QTest::newRow("0xE0 is not folded") << QByteArray("\xe0") << QByteArray("\xc0") << true << false;
    QTest::newRow("grave accent is not folded") << QByteArray("`") << QByteArray("@") << true << false;
    QTest::newRow("left brace is not folded") << QByteArray("{") << QByteArray("[") << true << false;
    QTest::newRow("Hangul, exact") << QByteArray("\xb0\xa1x") << QByteArray("\xb0\xa1") << false << true;
}

void TestTextPrimitives::hasPrefix()
{
    QFETCH(QByteArray, s);
    QFETCH(QByteArray, prefix);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, result);
    QCOMPARE(HasPrefix(View(s), View(prefix), ignoreCase), result);
}

void TestTextPrimitives::replaceAll_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QByteArray>("result");

    QTest::newRow("tabs") << QByteArray("a\tb\t") << QByteArray("\t") << QByteArray("  ") << true
                          << QByteArray("a  b  ");
    QTest::newRow("no match") << QByteArray("ab") << QByteArray("\t") << QByteArray("  ") << true
                              << QByteArray("ab");
    QTest::newRow("empty text") << QByteArray() << QByteArray("\t") << QByteArray("  ") << true
                                << QByteArray();
    QTest::newRow("replacement is not searched again")
        << QByteArray("a\tb") << QByteArray("\t") << QByteArray("\t\t") << false << QByteArray("a\t\tb");
    QTest::newRow("matches do not overlap") << QByteArray("aaa") << QByteArray("aa") << QByteArray("b")
                                            << false << QByteArray("ba");
    QTest::newRow("short tail is copied") << QByteArray("abc") << QByteArray("cd") << QByteArray("x")
                                          << false << QByteArray("abc");
    QTest::newRow("case folded") << QByteArray("xAbXaB") << QByteArray("ab") << QByteArray("-") << true
                                 << QByteArray("x-X-");
    QTest::newRow("case kept") << QByteArray("xAbXab") << QByteArray("ab") << QByteArray("-") << false
                               << QByteArray("xAbX-");
    QTest::newRow("empty find") << QByteArray("ab") << QByteArray() << QByteArray("-") << false
                                << QByteArray("ab");
}

void TestTextPrimitives::replaceAll()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, find);
    QFETCH(QByteArray, replacement);
    QFETCH(bool, ignoreCase);
    QFETCH(QByteArray, result);
    QCOMPARE(Bytes(ReplaceAll(View(text), View(find), View(replacement), ignoreCase)), result);
}

void TestTextPrimitives::caseTableFoldsOnlyAsciiLetters()
{
    const auto& table = CaseTable();
    QCOMPARE(&CaseTable(), &table); // built once
    for (int c = 0x00; c <= 0x7f; ++c) {
        const int upper = c >= 'a' && c <= 'z' ? c - 0x20 : c;
        QCOMPARE(int(table[c]), upper);
    }
    for (int c = 0x00; c <= 0xff; ++c)
        QVERIFY2(c == '\t' || table[c] != '\t', "only the tab maps to the tab");
}

QTEST_APPLESS_MAIN(TestTextPrimitives)
#include "test_text_primitives.moc"
