// Telling the encoding of plain text without a byte-order mark: code page 949 that is also
// valid UTF-8, genuine UTF-8 of several scripts, UTF-16 without a mark.

#include "EncodingGuess.h"
#include "TextEncoding.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace kelvo::documents;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(kelvo::documents::TextEncoding)

namespace {

// The code-page-949 syllables that are valid two-byte UTF-8 as well: lead C2–C8, trail A1–BF.
std::vector<QByteArray> AmbiguousSyllables()
{
    std::vector<QByteArray> syllables;
    for (int lead = 0xC2; lead <= 0xC8; ++lead) {
        for (int trail = 0xA1; trail <= 0xBF; ++trail) {
            const char pair[] = {char(lead), char(trail)};
            syllables.emplace_back(pair, 2);
        }
    }
    return syllables;
}

QByteArray Utf16(const QString& text, QStringConverter::Encoding byteOrder)
{
    QStringEncoder encoder(byteOrder);
    return encoder.encode(text);
}

} // namespace

class EncodingGuessTest : public QObject {
    Q_OBJECT

private slots:
    void testEveryAmbiguousPhraseIsCp949();
    void testWords_data();
    void testWords();
    void testLongTextIsNotGuessed();
    void testUtf16WithoutMark_data();
    void testUtf16WithoutMark();
    void testNoUtf16_data();
    void testNoUtf16();
};

// Every phrase of one to three words of one syllable each, and every word of two or three
// syllables, made of the syllables that are valid UTF-8 too.
void EncodingGuessTest::testEveryAmbiguousPhraseIsCp949()
{
    const std::vector<QByteArray> syllables = AmbiguousSyllables();
    QCOMPARE(syllables.size(), std::size_t(217));
    qsizetype tried = 0;
    qsizetype wrong = 0;
    std::vector<QByteArray> examples;
    const auto check = [&](QByteArrayView phrase) {
        ++tried;
        QVERIFY(phrase.isValidUtf8());
        if (ByteTextEncoding(phrase) == TextEncoding::Cp949)
            return;
        if (++wrong <= 10)
            examples.push_back(phrase.toByteArray());
    };
    // Built in place: twenty million phrases must not each take an allocation.
    char phrase[8];
    for (const bool spaced : {true, false}) {
        const qsizetype step = spaced ? 3 : 2;
        phrase[2] = phrase[5] = ' ';
        for (const QByteArray& a : syllables) {
            std::copy_n(a.data(), 2, phrase);
            if (spaced)
                check(QByteArrayView(phrase, 2));
            for (const QByteArray& b : syllables) {
                std::copy_n(b.data(), 2, phrase + step);
                check(QByteArrayView(phrase, step + 2));
                for (const QByteArray& c : syllables) {
                    std::copy_n(c.data(), 2, phrase + 2 * step);
                    check(QByteArrayView(phrase, 2 * step + 2));
                }
            }
        }
    }
    qInfo("%lld phrases, %lld read as UTF-8", qlonglong(tried), qlonglong(wrong));
    QCOMPARE(examples, std::vector<QByteArray>());
}

void EncodingGuessTest::testWords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");

    const auto cp949 = [](const QString& text) { return *EncodeCp949(text); };
    const auto korean = {
        u"첫째 책 / 특징 / 호환 표"_s, u"1. 첫째 책\r\n2. 특징\r\n"_s, u"큰 창 (표 3)"_s,
        u"PGP 키"_s, u"StarCalc 표"_s, u"키 strdup"_s, u"체크"_s,
    };
    for (const QString& text : korean)
        QTest::newRow(qPrintable("cp949 " + text.simplified())) << cp949(text) << TextEncoding::Cp949;

    const auto utf8 = {
        u"café"_s, u"naïve"_s, u"Straße"_s, u"résumé"_s, u"Crème brûlée"_s, u"São Paulo"_s,
        u"über"_s, u"smörgåsbord"_s, u"señor"_s, u"déjà vu"_s, u"Dvořák"_s, u"Łódź"_s,
        u"Ele é bom"_s, u"10 °C"_s, u"Copyright © 2024 Kelvo"_s, u"«Bonjour»"_s,
        u"καλημέρα"_s, u"Ελλάδα"_s, u"Привет, мир"_s, u"Москва"_s,
        u"한글 문서"_s, u"첫째 책"_s, u"日本語のテキスト"_s, u"カタカナ"_s, u"中文"_s,
    };
    for (const QString& text : utf8)
        QTest::newRow(qPrintable("utf-8 " + text)) << text.toUtf8() << TextEncoding::Utf8;

    QTest::newRow("ascii") << "plain words"_ba << TextEncoding::Utf8;
    QTest::newRow("empty") << ""_ba << TextEncoding::Utf8;
    QTest::newRow("cp949 not utf-8") << cp949(u"한글"_s) << TextEncoding::Cp949;
    QTest::newRow("ambiguous pair cut at the end") << "ab\xc3"_ba << TextEncoding::Cp949;
}

void EncodingGuessTest::testWords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QCOMPARE(ByteTextEncoding(bytes), encoding);
    QCOMPARE(PlainTextDocument(bytes).format.encoding, encoding);
}

// Korean prose of any length holds syllables that are no valid UTF-8, so a long text is told
// by its first characters beyond ASCII, however far into the text they are.
void EncodingGuessTest::testLongTextIsNotGuessed()
{
    const QByteArray phrase = *EncodeCp949(u"첫째 책 "_s);
    QCOMPARE(ByteTextEncoding(phrase.repeated(100)), TextEncoding::Cp949);
    QCOMPARE(ByteTextEncoding(phrase.repeated(10000)), TextEncoding::Utf8);

    const QByteArray ascii = QByteArray("plain words\r\n").repeated(100000);
    const QByteArray korean = EncodeCp949(u"한글 문서입니다. "_s)->repeated(10);
    QCOMPARE(ByteTextEncoding(ascii + korean), TextEncoding::Cp949);
    QCOMPARE(ByteTextEncoding(ascii + u"한글 문서입니다. "_s.toUtf8().repeated(1000) + korean), TextEncoding::Utf8);
    QCOMPARE(ByteTextEncoding(ascii + u"한글 "_s.toUtf8().repeated(10) + korean), TextEncoding::Cp949);
}

void EncodingGuessTest::testUtf16WithoutMark_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");

    const QString english = u"Plain text, UTF-16.\r\n"_s;
    const QString korean = u"한글 1: Hangul text, 가 대 발.\r\n"_s;
    const QString hangul = u"가나다라마바사아자차카타파하 한국어 문장입니다.\r\n둘째 줄입니다.\r\n"_s;
    const QString japanese = u"日本語の文章です。\r\n二行目は、カタカナとひらがな。\r\n"_s;
    const QString mixed = u"한국어 문장 ABC 123 입니다. 둘째 문장은 Qt 6 으로 읽습니다.\n"_s;
    for (const auto byteOrder : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        const QByteArray order = byteOrder == QStringConverter::Utf16LE ? "LE "_ba : "BE "_ba;
        QTest::newRow(order + "english") << Utf16(english, byteOrder) << english;
        QTest::newRow(order + "korean and latin") << Utf16(korean, byteOrder) << korean;
        QTest::newRow(order + "one character") << Utf16(u"a"_s, byteOrder) << u"a"_s;
        // Few NUL high bytes: told by the characters.
        QTest::newRow(order + "korean") << Utf16(hangul, byteOrder) << hangul;
        QTest::newRow(order + "japanese") << Utf16(japanese, byteOrder) << japanese;
        QTest::newRow(order + "korean and ascii") << Utf16(mixed, byteOrder) << mixed;
        QTest::newRow(order + "korean, odd length") << Utf16(hangul, byteOrder) + 'x' << hangul + u'\uFFFD';
        QTest::newRow(order + "korean beyond the sample")
            << Utf16(hangul.repeated(3000), byteOrder) << hangul.repeated(3000);
        QTest::newRow(order + "hanja and an emoji")
            << Utf16(u"漢字 😀 한자\r\n"_s, byteOrder) << u"漢字 😀 한자\r\n"_s;
    }
    QTest::newRow("odd length") << "a\0b\0c"_ba << u"ab\uFFFD"_s;
}

void EncodingGuessTest::testUtf16WithoutMark()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);

    const TextDocument document = PlainTextDocument(file);
    QCOMPARE(document.format, (TextFormat{TextEncoding::Utf8, true}));
    QCOMPARE(QString::fromUtf8(document.text), text);
}

void EncodingGuessTest::testNoUtf16_data()
{
    QTest::addColumn<QByteArray>("file");

    const QByteArray cp949 = *EncodeCp949(u"한글 문서입니다"_s);
    QTest::newRow("cp949 with a NUL") << cp949 + '\0' + cp949;
    QTest::newRow("NUL in every fourth byte") << "ab\0cab\0cab\0cab\0c"_ba;
    QTest::newRow("utf-8 with NULs") << "가\0나\0다\0"_ba;
    QTest::newRow("NULs only") << QByteArray(64, '\0');
    QTest::newRow("binary") << "\x7f" "ELF\2\1\1\0\0\0\0\0\0\0\0\0\3\0>\0\1\0\0\0"_ba;
    QTest::newRow("one NUL") << "\0"_ba;
    const QByteArray prose = *EncodeCp949(u"가나다라마바사아자차카타파하 한국어 문장입니다.\r\n"_s);
    QTest::newRow("cp949 padded with NULs") << prose + QByteArray(100, '\0');
    // A NUL in front of a space makes a space unit, but the other spaces are single bytes.
    QTest::newRow("ascii, NUL before a space")
        << "MIME-Version: 1.0\nContent-Type\0:\0 text/plain; charset=UTF-8\n"_ba;
    QTest::newRow("cp949, NUL before a space") << prose.first(28) + '\0' + prose.sliced(28);
    QTest::newRow("utf-8 korean with a NUL") << u"한국어 문장입니다. "_s.toUtf8() + '\0' + u"둘째 줄입니다.\r\n"_s.toUtf8();
    // Random bytes, seeded: no unit a text holds for long.
    for (const int size : {16, 64, 1000, 70000}) {
        for (const quint32 seed : {1u, 2u, 3u}) {
            QRandomGenerator random(seed);
            QByteArray junk(size, Qt::Uninitialized);
            std::generate(junk.begin(), junk.end(), [&] { return char(random.bounded(256)); });
            QTest::addRow("junk %d bytes, seed %u", size, seed) << junk;
        }
    }
}

void EncodingGuessTest::testNoUtf16()
{
    QFETCH(QByteArray, file);
    QCOMPARE(Utf16ByteOrder(file), std::nullopt);
    const TextDocument document = PlainTextDocument(file);
    QCOMPARE(document.text, file);
    QVERIFY(!document.format.utf8Bom);
}

QTEST_GUILESS_MAIN(EncodingGuessTest)
#include "test_encoding_guess.moc"
