// The fused ConvertText against the pass-by-pass reference, for every combination of the
// switches, over tricky texts and over random texts from a fixed seed.

#include "ByteText.h"
#include "ConvertText.h"
#include "ReferenceConvert.h"

#include <QTest>

#include <random>

using namespace kelvo;
using namespace kelvo::test;

class TestConvertEquivalence : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fusedMatchesReference_data();
    void fusedMatchesReference();

private:
    std::vector<QByteArray> randomTexts_;
};

namespace {

constexpr int switchCount = 9;

TConvertOptions OptionsFor(unsigned switches, std::pair<int, int> counts, const std::vector<ByteString>& prefixes)
{
    const auto on = [switches](int bit) { return (switches >> bit & 1u) != 0; };
    return {.RemoveLeadingSpaces = on(0), .LeadingSpaceCount = counts.first, .ExpandTabs = on(1),
            .TabSpaceCount = counts.second, .CollapseBlankLines = on(2), .JoinLines = on(3),
            .JoinSkipSpaceStart = on(4), .JoinSkipDigitStart = on(5), .JoinSkipSymbolStart = on(6),
            .JoinAddSpace = on(7), .JoinSkipPrefixes = on(8), .SkipPrefixes = prefixes};
}

QByteArray Describe(const TConvertOptions& o)
{
    QByteArray prefixes;
    for (const ByteString& p : o.SkipPrefixes)
        prefixes += "[" + Bytes(p).toPercentEncoding() + "]";
    return QByteArray("lead ") + (o.RemoveLeadingSpaces ? "on " : "off ") + QByteArray::number(o.LeadingSpaceCount)
           + ", tabs " + (o.ExpandTabs ? "on " : "off ") + QByteArray::number(o.TabSpaceCount)
           + ", collapse " + QByteArray::number(o.CollapseBlankLines) + ", join " + QByteArray::number(o.JoinLines)
           + " space/digit/symbol/add/prefixes " + QByteArray::number(o.JoinSkipSpaceStart)
           + QByteArray::number(o.JoinSkipDigitStart) + QByteArray::number(o.JoinSkipSymbolStart)
           + QByteArray::number(o.JoinAddSpace) + QByteArray::number(o.JoinSkipPrefixes) + " " + prefixes;
}

const QByteArray trickyTexts[] = {
    QByteArray(),
    QByteArray("\r\n"),
    QByteArray("\n\r"),
    QByteArray("a\r\r\nb\rc\n"),
    QByteArray("\0a", 2),
    QByteArray("a\r\n  \0b", 6),
    QByteArray("    x\r\n x\r\n  \r\n\t  x\r\n   \t\r\n"),
    QByteArray("a\r\n\r\n \r\n\t\r\n\x0c\r\nb\r\n\r\n"),
    QByteArray("  one\r\n  two\r\n\r\n\r\n\tthree\r\nfour"),
    QByteArray("1. a\r\nb\r\n#c\r\n\"d\"\r\n`e\r\n_f\r\n\x7fg\r\n\xa1\xa1h\r\n\xb0\xa1i"),
    QByteArray("\t#a\r\n  #b\r\n\t\tc\r\n\t \t\r\nQq\r\nqQ\r\nab\r\nabc"),
    QByteArray("a  \r\n  b\r\n\x1a\r\n@\r\n[\r\n{\r\n9\r\n:\r\n/"),
    QByteArray(62, 'x') + "\t\r\n\t" + QByteArray(60, ' ') + "\t\t\n\r" + QByteArray(64, '\t') + "\r",
};

const std::pair<int, int> countPairs[] = {{2, 4}, {1, 1}, {3, 2}, {0, 0}, {-1, 100}};

const std::vector<ByteString> prefixLists[] = {
    {},
    {"#"},
    {"", "\"", "  #", "\t", "ab", "Q", "   "},
};

// Texts built from pieces that meet the passes' edges: spaces and tabs of several lengths,
// every kind of break, first bytes of each class, Hangul, and now and then a NUL.
QByteArray RandomText(std::mt19937& random)
{
    static const char* const pieces[] = {
        " ", "  ", "   ", "\t", "\t\t", "\r", "\n", "\r\n", "\n\r", "\r\n\r\n", "a", "ab", "abc", "Q", "q",
        "1.", "9", "#", "\"", "`", "_", "@", "[", "{", "\x7f", "\x0c", "\x1a", "\xa1\xa1", "\xb0\xa1", "\xfe\xfe",
    };
    const std::size_t pieceCount = std::size(pieces);
    QByteArray text;
    const unsigned length = random() % 120; // up to about 200 bytes: several 64-byte blocks
    for (unsigned i = 0; i < length; ++i)
        text += pieces[random() % pieceCount];
    if (random() % 8 == 0 && !text.isEmpty())
        text.insert(qsizetype(random() % text.size()), '\0');
    return text;
}

} // namespace

void TestConvertEquivalence::initTestCase()
{
    std::mt19937 random(20240521);
    for (int i = 0; i < 24; ++i)
        randomTexts_.push_back(RandomText(random));
}

void TestConvertEquivalence::fusedMatchesReference_data()
{
    QTest::addColumn<std::vector<ByteString>>("prefixes");
    QTest::addColumn<QList<QByteArray>>("texts");

    QList<QByteArray> tricky(std::begin(trickyTexts), std::end(trickyTexts));
    QList<QByteArray> random(randomTexts_.begin(), randomTexts_.end());
    for (std::size_t list = 0; list < std::size(prefixLists); ++list) {
        QTest::addRow("tricky texts, prefix list %zu", list) << prefixLists[list] << tricky;
        QTest::addRow("random texts, prefix list %zu", list) << prefixLists[list] << random;
    }
}

void TestConvertEquivalence::fusedMatchesReference()
{
    QFETCH(std::vector<ByteString>, prefixes);
    QFETCH(QList<QByteArray>, texts);
    for (unsigned switches = 0; switches < 1u << switchCount; ++switches)
        for (const auto& counts : countPairs) {
            const TConvertOptions options = OptionsFor(switches, counts, prefixes);
            for (const QByteArray& text : texts) {
                const QByteArray fused = Bytes(ConvertText(View(text), options));
                const QByteArray reference = Bytes(ReferenceConvertText(View(text), options));
                if (fused != reference)
                    QFAIL(Describe(options) + "\ntext:      " + text.toPercentEncoding() + "\nfused:     "
                          + fused.toPercentEncoding() + "\nreference: " + reference.toPercentEncoding());
            }
        }
}

QTEST_APPLESS_MAIN(TestConvertEquivalence)
#include "test_convert_equivalence.moc"
