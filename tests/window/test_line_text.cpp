// A line's text decoded a piece at a time: small lines cut into pieces of every size, so that
// the cuts fall at every kind of place (inside a run of pairs, before a lead byte without its
// trail, between a UTF-8 lead and its continuations, in a surrogate pair's sequence), read
// unit by unit, backwards, by stretches and counted exactly as the line decoded whole; and the
// places where a line is cut, each where the line decoded whole starts a character; its widths
// and rows, summed a piece at a time, exactly as summed a code point at a time.

#include "DocumentText.h"
#include "view/CharacterStarts.h"
#include "view/LineText.h"
#include "view/TextRows.h"

#include <QtTest>

using kelvo::documents::TTextEncoding;
using kelvo::window::CharacterStartNear;
using kelvo::window::TLineLayout;
using kelvo::window::TLineText;
using kelvo::window::TRowBreaker;

namespace {

// The code units as hexadecimal numbers, so that a failure shows which.
QString Units(const QString& text)
{
    QStringList units;
    for (const QChar unit : text)
        units << QString::number(unit.unicode(), 16);
    return units.join(u' ');
}

// Whether the line's decoded text is its bytes before place decoded, then those after it.
bool CutsCleanly(const QByteArray& line, qsizetype place, TTextEncoding encoding)
{
    return kelvo::window::DecodeText(line.first(place), encoding)
        + kelvo::window::DecodeText(line.sliced(place), encoding)
        == kelvo::window::DecodeText(line, encoding);
}

// What a reader of the text gets: every unit in turn, then every unit from the end back, then
// stretches of a few units from every place, then the whole; and the count of units.
struct TReadings {
    QString forward;
    QString backward;
    QString stretches;
    QString whole;
    qsizetype size = 0;
    bool operator==(const TReadings&) const = default;
};

TReadings ReadingsOf(const TLineText& text)
{
    TReadings readings;
    for (qsizetype i = 0; text.Has(i); ++i)
        readings.forward += text[i];
    readings.size = text.Size();
    for (qsizetype i = readings.size; i-- > 0;)
        readings.backward.prepend(text[i]);
    for (qsizetype from = 0; from <= readings.size; ++from)
        for (const qsizetype count : {1, 2, 3, 5})
            readings.stretches += text.Mid(from, count);
    readings.whole = text.Mid(0, std::numeric_limits<qsizetype>::max());
    return readings;
}

TReadings ReadingsOf(const QString& whole)
{
    TReadings readings{whole, whole, {}, whole, whole.size()};
    for (qsizetype from = 0; from <= whole.size(); ++from)
        for (const qsizetype count : {1, 2, 3, 5})
            readings.stretches += whole.mid(from, count);
    return readings;
}

// The lines, each of a few hundred bytes at most.
void AddLines()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<TTextEncoding>("encoding");
    const QByteArray hangulCp949("\xc7\xd1\xb1\xdb\xb9\xae\xc0\xda"); // 한글문자
    const QByteArray hangulUtf8("\xed\x95\x9c\xea\xb8\x80\xeb\xac\xb8\xec\x9e\x90");
    QTest::newRow("CP949 pairs alone") << hangulCp949.repeated(5) << TTextEncoding::Cp949;
    // The pairs count from the run's start, here one byte on from the motif's.
    QTest::newRow("CP949 pairs after a lead byte") << "\xb0" + hangulCp949.repeated(4) << TTextEncoding::Cp949;
    // Longer than the blocks the run's start is looked for in.
    QTest::newRow("CP949 long runs of pairs with a byte alone inside")
        << hangulCp949.repeated(12) + "\xff\xb0" + hangulCp949.repeated(12) + "a\xb0" + hangulCp949.repeated(10)
        << TTextEncoding::Cp949;
    QTest::newRow("CP949 lead bytes without their trail")
        << QByteArray("\xc7\xd1\x81 a\xfe\t\xb0\xb1\xdb@\xc7") << TTextEncoding::Cp949;
    QTest::newRow("CP949 pairs with a trail below 0x80")
        << QByteArray("\x81\x41\xb0\x5a\xc6\x7a\xb0\x61\xc7\xd1\x81\x40\x81\x7b\xb0\x41\xb0") << TTextEncoding::Cp949;
    QTest::newRow("CP949 0x80 and 0xFF alone and after a lead")
        << QByteArray("\x80\xc7\xd1\xff\xb0\x80\xb0\xff\xc7\x80\x80\xff\xff\xb1\xdb\xb1\xff\xff\xdb")
        << TTextEncoding::Cp949;
    QTest::newRow("CP949 pairs of no character")
        << "\xc9\xa1\xfe\xfe\xa2\xe8\xc7\xd1\xad\xa1\xc9" + hangulCp949 << TTextEncoding::Cp949;
    QTest::newRow("UTF-8 Hangul alone") << hangulUtf8.repeated(3) << TTextEncoding::Utf8;
    QTest::newRow("UTF-8 surrogate pairs")
        << "\xf0\x9f\x98\x80" + hangulUtf8 + "\xf0\x9f\x98\x80\xf0\x9f\x98\x81\xc3\xa9\xf4\x8f\xbf\xbf"
        << TTextEncoding::Utf8;
    QTest::newRow("UTF-8 sequences cut short")
        << "\xe0\xa0\xea\xb0\xf0\x9f\x98\xed\x95\xc3" + hangulUtf8 + "\xf0\x9f" << TTextEncoding::Utf8;
    QTest::newRow("UTF-8 continuation bytes alone")
        << "\x80\x80\xbf\x80\x80" + hangulUtf8 + "\xbf\xbf\xbf\xbf\xbf\xea\xb0\x80\x80\x80\x80\xbf"
        << TTextEncoding::Utf8;
    QTest::newRow("UTF-8 bytes that start no character") << QByteArray(
        "\xc0\xaf\xc1\xbf\xf5\x80\x80\x80\xff\xfe\xe0\x80\x80\xed\xa0\x80\xf4\x90\x80\x80\xf0\x80\x80\x80")
                                                         << TTextEncoding::Utf8;
    QTest::newRow("UTF-8 with ASCII") << QByteArray("a\xc3\xa9 \xf0\x9f\x98\x80\tb\xed\x95\x9c") << TTextEncoding::Utf8;
}

// The widths and rows of a line by the rule, a code point at a time: the x where each code point
// starts, then the line's width; and the rows' starts, a row breaking after its last space where
// it has one, else before the code point that does not fit, and holding one code point at least.
struct TByRule {
    std::vector<qreal> xs;
    std::vector<qsizetype> rowStarts{0};
};

TByRule ByRule(const TLineText& text, qreal width, TAdvanceCache& advances)
{
    TByRule rule;
    qreal x = 0;
    for (qsizetype i = 0; text.Has(i); i += TAdvanceCache::Length(text, i)) {
        rule.xs.push_back(x);
        x += advances.Advance(text, i, x);
    }
    rule.xs.push_back(x);
    qsizetype start = 0;
    qsizetype afterSpace = -1;
    x = 0;
    for (qsizetype i = 0; text.Has(i);) {
        const qreal advance = advances.Advance(text, i, x);
        const bool space = text[i] == u' ' || text[i] == u'\t';
        if (x + advance > width && i > start && !space) {
            start = afterSpace > start ? afterSpace : i;
            afterSpace = -1;
            rule.rowStarts.push_back(start);
            x = 0;
            for (qsizetype j = start; j < i; j += TAdvanceCache::Length(text, j))
                x += advances.Advance(text, j, x);
            continue;
        }
        x += advance;
        i += TAdvanceCache::Length(text, i);
        if (space)
            afterSpace = i;
    }
    return rule;
}

} // namespace

class TestLineText : public QObject {
    Q_OBJECT

private slots:
    void piecesReadAsTheLineDecodedWhole_data() { AddLines(); }
    void piecesReadAsTheLineDecodedWhole()
    {
        QFETCH(QByteArray, line);
        QFETCH(TTextEncoding, encoding);
        const TReadings whole = ReadingsOf(kelvo::window::DecodeText(line, encoding));
        for (qsizetype pieceBytes = 2; pieceBytes <= line.size(); ++pieceBytes) {
            const TReadings pieces = ReadingsOf(TLineText(line, encoding, pieceBytes));
            if (pieces != whole) {
                QFAIL(qPrintable(QString("pieces of %1 bytes: %2\nwhole: %3")
                                     .arg(pieceBytes)
                                     .arg(Units(pieces.forward + u'|' + pieces.backward + u'|' + pieces.whole),
                                         Units(whole.forward))));
            }
        }
    }

    // From every place where a character starts, and towards every place at least two bytes
    // on: a cut that needs no more than a few bytes around that place.
    void cutsWhereTheLineStartsACharacter_data() { AddLines(); }
    void cutsWhereTheLineStartsACharacter()
    {
        QFETCH(QByteArray, line);
        QFETCH(TTextEncoding, encoding);
        for (qsizetype known = 0; known < line.size(); ++known) {
            if (!CutsCleanly(line, known, encoding))
                continue;
            for (qsizetype at = known + 2; at <= line.size() + 1; ++at) {
                const qsizetype cut = CharacterStartNear(line, known, at, encoding);
                const QString where = QString("from %1 towards %2: %3").arg(known).arg(at).arg(cut);
                QVERIFY2(cut > known && cut <= line.size(), qPrintable(where));
                QVERIFY2(CutsCleanly(line, cut, encoding), qPrintable(where));
                if (at >= line.size())
                    QVERIFY2(cut == line.size(), qPrintable(where));
                else if (encoding == TTextEncoding::Cp949)
                    QVERIFY2(cut == at || cut == at - 1, qPrintable(where));
                else
                    QVERIFY2(cut >= at && cut <= at + 3, qPrintable(where));
            }
        }
    }

    // What the cuts take from the decoders, asked of the decoders themselves, so that a change
    // of the code page's table that breaks it shows here: in code page 949 any two bytes of
    // 81-FE form one character, and a byte below 0x81 or 0xFF never starts a pair; in UTF-8 a
    // byte that is no continuation starts a character after any bytes, and so does a
    // continuation after three continuations.
    void decodersStartCharactersWhereTheCutsAssume()
    {
        const auto cutsCleanly = [](std::initializer_list<char> before, char after, TTextEncoding encoding) {
            const QByteArray line = QByteArray(before.begin(), qsizetype(before.size())) + after;
            return CutsCleanly(line, qsizetype(before.size()), encoding);
        };
        const auto leads = [](int byte) { return byte >= 0x81 && byte <= 0xFE; };
        for (int first = 0; first < 0x100; ++first) {
            for (int second = 0; second < 0x100; ++second) {
                const char bytes[] = {char(first), char(second)};
                if (leads(first) && leads(second))
                    QCOMPARE(kelvo::window::DecodeText(QByteArrayView(bytes, 2), TTextEncoding::Cp949).size(), 1);
                if (!leads(first))
                    QVERIFY(cutsCleanly({bytes[0]}, bytes[1], TTextEncoding::Cp949));
                if (!leads(second))
                    for (const char lead : {'\x81', '\xb0', '\xc7', '\xfe'})
                        QVERIFY(cutsCleanly({lead, bytes[1]}, bytes[0], TTextEncoding::Cp949));
                for (const char next : {'\x00', 'A', '\xc2', '\xe0', '\xed', '\xf0', '\xf4', '\xff'})
                    QVERIFY(cutsCleanly({bytes[0], bytes[1]}, next, TTextEncoding::Utf8));
            }
        }
        for (int first = 0; first < 0x100; ++first)
            for (const char a : {'\x80', '\x9f', '\xa0', '\xbf'})
                for (const char b : {'\x80', '\x9f', '\xa0', '\xbf'})
                    for (const char c : {'\x80', '\x9f', '\xa0', '\xbf'})
                        QVERIFY(cutsCleanly({char(first), a, b, c}, '\x80', TTextEncoding::Utf8));
    }

    // Lines with spaces, tabs, surrogate pairs, characters not measured before and Hangul, in
    // pieces of a few bytes, at widths where a code point just fits and just does not.
    void widthsAndRowsAreSummedAsByTheRule_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("words") << QString("word and words ").repeated(6);
        QTest::newRow("Hangul words and tabs") << QStringLiteral(u"한글 문장\t둘째 낱말 ").repeated(5);
        QTest::newRow("surrogate pairs and a long word")
            << QStringLiteral(u"😀x😁 ") + QString(40, u'y') + QStringLiteral(u"😀 z").repeated(5);
        QTest::newRow("control characters and signs") << QStringLiteral(u"a\u0001b\u007f ¶ € ₩ ").repeated(6);
    }

    void widthsAndRowsAreSummedAsByTheRule()
    {
        QFETCH(QString, line);
        const QByteArray bytes = line.toUtf8();
        TAdvanceCache measured{QFont()};
        const std::vector<qreal> xs = ByRule(TLineText(bytes, TTextEncoding::Utf8), 1e9, measured).xs;
        TAdvanceCache fresh{QFont()}; // measuring as it goes, as the view does at first
        TLineLayout unwrapped;
        unwrapped.text = TLineText(bytes, TTextEncoding::Utf8, 5);
        unwrapped.BreakAt(0, &fresh);
        QCOMPARE(unwrapped.Width(), xs.back());
        for (const std::size_t fitting : {1, 3, 7, 12}) {
            for (const qreal short_ : {0.0, 0.5}) {
                const qreal width = xs[fitting] - short_;
                TAdvanceCache advances{QFont()};
                TLineLayout layout;
                layout.text = TLineText(bytes, TTextEncoding::Utf8, 7);
                layout.BreakAt(width, &advances);
                std::vector<qsizetype> rowStarts;
                for (qsizetype row = 0; layout.HasRow(row); ++row)
                    rowStarts.push_back(layout.RowStart(row));
                QCOMPARE(rowStarts, ByRule(TLineText(bytes, TTextEncoding::Utf8), width, measured).rowStarts);
            }
        }
    }

    // A huge line of Hangul syllables alone, without a byte of ASCII, keeps a few pieces
    // decoded wherever it is read, its end included.
    void hugeLineWithoutAsciiKeepsFewPiecesDecoded_data()
    {
        QTest::addColumn<QByteArray>("syllable");
        QTest::addColumn<TTextEncoding>("encoding");
        QTest::newRow("CP949") << QByteArray("\xc7\xd1") << TTextEncoding::Cp949;
        QTest::newRow("UTF-8") << QByteArray("\xed\x95\x9c") << TTextEncoding::Utf8;
    }

    void hugeLineWithoutAsciiKeepsFewPiecesDecoded()
    {
        QFETCH(QByteArray, syllable);
        QFETCH(TTextEncoding, encoding);
        const qsizetype syllables = 4 * 1024 * 1024;
        const QByteArray line = syllable.repeated(syllables);
        const TLineText text(line, encoding);
        QCOMPARE(text[3], QChar(u'한'));
        QVERIFY(text.KeptUnits() <= 2 * TLineText::PieceBytes);
        QCOMPARE(text.Size(), syllables);
        QCOMPARE(text.Mid(syllables - 2, 100), QStringLiteral(u"한한"));
        QCOMPARE(text[syllables / 2], QChar(u'한'));
        QVERIFY(text.KeptUnits() <= 8 * TLineText::PieceBytes);
    }
};

QTEST_MAIN(TestLineText)
#include "test_line_text.moc"
