// The table-driven decoders against Qt's own (ICU's "windows-949" for code page 949), on
// every short byte sequence and on seeded random junk: the same characters, U+FFFD included.

#include "TextEncoding.h"

#include <QTest>

#include <functional>
#include <random>

using namespace kelvo::documents;
using namespace Qt::Literals::StringLiterals;

namespace {

QString LibraryCp949(QByteArrayView bytes)
{
    QStringDecoder decoder("windows-949");
    return DecodeComplete(decoder, bytes);
}

// Bytes of an incomplete sequence at the end are U+FFFD each, as QString::fromUtf8 (the
// decoder used before) has them.
QString LibraryUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// Every sequence of `length` bytes whose first byte is at least `firstFrom`, each followed by
// `separator`.
QByteArray EverySequence(int length, int firstFrom, QByteArrayView separator)
{
    QByteArray all;
    const int count = (256 - firstFrom) << (8 * (length - 1));
    for (int n = 0; n < count; ++n) {
        all += char(firstFrom + (n >> (8 * (length - 1))));
        for (int i = length - 2; i >= 0; --i)
            all += char(n >> (8 * i));
        all += separator;
    }
    return all;
}

// Text made of pieces that decoders trip over: ASCII, any byte, well-formed characters and
// their cut-off starts.
class JunkMaker {
public:
    explicit JunkMaker(unsigned seed) : m_random(seed) {}

    QByteArray make(const std::function<QByteArray(JunkMaker&)>& piece)
    {
        QByteArray junk;
        const int pieces = below(200);
        for (int i = 0; i < pieces; ++i)
            junk += piece(*this);
        return junk;
    }

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    char byteIn(int from, int to) { return char(from + below(to - from + 1)); }

private:
    std::mt19937 m_random;
};

QByteArray Cp949Piece(JunkMaker& junk)
{
    switch (junk.below(5)) {
    case 0: return QByteArray(1, junk.byteIn(0x20, 0x7E));
    case 1: return QByteArray(1, junk.byteIn(0x00, 0xFF));
    case 2: return QByteArray(1, junk.byteIn(0x80, 0xFF)) + junk.byteIn(0x00, 0xFF);
    case 3: return QByteArray(1, junk.byteIn(0xB0, 0xC8)) + junk.byteIn(0xA1, 0xFE); // common syllable
    default: return QByteArray(1, junk.byteIn(0x81, 0xC6)) + junk.byteIn(0x41, 0xA0); // extended syllable
    }
}

QByteArray Utf8Piece(JunkMaker& junk)
{
    const char32_t limits[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF, 0x1FFFFF};
    switch (junk.below(4)) {
    case 0: return QByteArray(1, junk.byteIn(0x20, 0x7E));
    case 1: return QByteArray(1, junk.byteIn(0x80, 0xFF));
    default: {
        // A code point encoded in 1–4 bytes, beyond Unicode, a surrogate or overlong at times,
        // and cut short at times.
        const int length = 1 + junk.below(4);
        const char32_t code = char32_t(junk.below(int(limits[length - 1]) + 1));
        QByteArray bytes;
        if (length == 1) {
            bytes += char(code);
        } else {
            bytes += char((0xFF00 >> length) | (code >> (6 * (length - 1))));
            for (int i = length - 2; i >= 0; --i)
                bytes += char(0x80 | ((code >> (6 * i)) & 0x3F));
        }
        return junk.below(4) == 0 ? bytes.first(junk.below(int(bytes.size()))) : bytes;
    }
    }
}

// Qt's decoding of the bytes in the encoding.
QString Library(QByteArrayView bytes, TextEncoding encoding)
{
    return encoding == TextEncoding::Cp949 ? LibraryCp949(bytes) : LibraryUtf8(bytes);
}

using PieceMaker = QByteArray (*)(JunkMaker&);

} // namespace

Q_DECLARE_METATYPE(kelvo::documents::TextEncoding)
Q_DECLARE_METATYPE(PieceMaker)

class TextDecodersTest : public QObject {
    Q_OBJECT

private slots:
    void testEverySequence_data();
    void testEverySequence();
    void testJunk_data();
    void testJunk();
    void testUtf8AroundBlockEdges();
    void testUtf8Mark();
};

void TextDecodersTest::testEverySequence_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");

    const auto cp949 = TextEncoding::Cp949;
    QTest::newRow("cp949 every byte") << EverySequence(1, 0, {}) << cp949;
    QTest::newRow("cp949 every byte alone") << EverySequence(1, 0, "\n") << cp949;
    QTest::newRow("cp949 every pair") << EverySequence(2, 0, {}) << cp949;
    QTest::newRow("cp949 every pair alone") << EverySequence(2, 0, "\n") << cp949;
    QTest::newRow("cp949 every pair before a trail byte") << EverySequence(2, 0x80, "\xa1") << cp949;
    QTest::newRow("cp949 every pair at the end") << EverySequence(2, 0x80, "\n\xb0") << cp949;
    const auto utf8 = TextEncoding::Utf8;
    QTest::newRow("utf-8 every byte") << EverySequence(1, 0, {}) << utf8;
    QTest::newRow("utf-8 every pair") << EverySequence(2, 0, "\n") << utf8;
    QTest::newRow("utf-8 every triple from 80") << EverySequence(3, 0x80, "\n") << utf8;
    QTest::newRow("utf-8 every triple, none between") << EverySequence(3, 0xE0, {}) << utf8;
}

void TextDecodersTest::testEverySequence()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QCOMPARE(DecodeText(bytes, encoding), Library(bytes, encoding));
}

void TextDecodersTest::testJunk_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<PieceMaker>("piece");

    QTest::newRow("cp949") << TextEncoding::Cp949 << PieceMaker(Cp949Piece);
    QTest::newRow("utf-8") << TextEncoding::Utf8 << PieceMaker(Utf8Piece);
}

void TextDecodersTest::testJunk()
{
    QFETCH(TextEncoding, encoding);
    QFETCH(PieceMaker, piece);

    JunkMaker junk(949);
    for (int i = 0; i < 3000; ++i) {
        const QByteArray bytes = junk.make(piece);
        QCOMPARE(DecodeText(bytes, encoding), Library(bytes, encoding));
        if (encoding == TextEncoding::Utf8)
            QCOMPARE(DecodeText(bytes, encoding), QString::fromUtf8(bytes));
    }
}

// Every sequence of up to three bytes, each byte from one of the classes UTF-8 tells apart,
// after every length of ASCII that puts it across the decoder's block edges: a sequence whose
// continuations fall at or after a block's cut is checked as any other.
void TextDecodersTest::testUtf8AroundBlockEdges()
{
    const QByteArray classes = "x\x80\x9f\xa0\xbf\xc0\xc2\xdf\xe0\xe1\xea\xed\xef\xf0\xf4\xf5\xff"_ba;
    QList<QByteArray> sequences{{}};
    for (int length = 1; length <= 3; ++length) {
        const QList<QByteArray> shorter = sequences;
        for (const QByteArray& start : shorter) {
            if (start.size() == length - 1) {
                for (const char byte : classes)
                    sequences.append(start + byte);
            }
        }
    }
    for (int lead = 8; lead <= 36; ++lead) {
        for (const QByteArray& sequence : sequences) {
            // The syllable before the sequence puts a valid lead just before it, too.
            const QByteArray bytes = QByteArray(lead, 'a') + sequence + "xyz\xea\xb0\x80"_ba;
            QCOMPARE(DecodeText(bytes, TextEncoding::Utf8), LibraryUtf8(bytes));
            const QByteArray afterSyllable = QByteArray(lead, 'a') + "\xea\xb0\x80"_ba + sequence + "xyz"_ba;
            QCOMPARE(DecodeText(afterSyllable, TextEncoding::Utf8), LibraryUtf8(afterSyllable));
        }
    }
    // The two reported cases, decoded as the reference does.
    QCOMPARE(DecodeText("0123456789abc\xea\xb0\xeaxyz"_ba, TextEncoding::Utf8), u"0123456789abc\uFFFD\uFFFD\uFFFDxyz"_s);
    QCOMPARE(DecodeText("aaaaaaaaaaaaa\xe1\xe1xyz"_ba, TextEncoding::Utf8), u"aaaaaaaaaaaaa\uFFFD\uFFFDxyz"_s);
}

void TextDecodersTest::testUtf8Mark()
{
    QCOMPARE(DecodeText("\xef\xbb\xbf" "a"_ba, TextEncoding::Utf8), u"\uFEFFa"_s);
}

QTEST_GUILESS_MAIN(TextDecodersTest)
#include "test_text_decoders.moc"
