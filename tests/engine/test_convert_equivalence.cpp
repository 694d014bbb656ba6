// The fused ConvertText against the pass-by-pass reference, for every combination of the
// switches, over tricky texts, over random texts from a fixed seed and over texts that meet
// the block and region edges of the fast path, with each instruction set the processor has;
// and the streaming converter against ConvertText for texts cut into pieces at every place.

#include "ByteText.h"
#include "ConvertText.h"
#include "InstructionSets.h"
#include "ReferenceConvert.h"
#include "StreamConverter.h"

#include <QTest>

#include <numeric>
#include <optional>
#include <random>

using namespace kelvo;
using namespace kelvo::reference;
using namespace kelvo::test;

class TestConvertEquivalence : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void fusedMatchesReference_data();
    void fusedMatchesReference();
    void longTextsMatchReference_data();
    void longTextsMatchReference();
    void anyCutGivesTheWholeConversion_data();
    void anyCutGivesTheWholeConversion();
    void nulOffsetIsReported_data();
    void nulOffsetIsReported();
    void nulAnywhereEndsTheText_data();
    void nulAnywhereEndsTheText();

private:
    void AddInstructionSetRows(const char* name, const std::vector<ByteString>& prefixes, const QList<QByteArray>& texts);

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
    QByteArray(100, ' ') + "\tx\r\n" + QByteArray(99, ' ') + "\r\n" + QByteArray(101, ' ') + "#\n" + QByteArray(70, ' '),
};

// Tab widths one more than a vector (16, 32 bytes): the least whose spaces one vector does not hold.
const std::pair<int, int> countPairs[] = {{2, 4}, {1, 1}, {3, 2}, {0, 0}, {-1, 100}, {100, 3}, {5, 17}, {4, 33}};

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

// Lines of every length around the 64-byte blocks and their doubles, tabs and breaks at the
// block edges, CR LF pairs split by a block edge, and (with regions) a region edge: the
// converter works on regions of 64 KiB.
QByteArray BlockEdgeText(std::mt19937& random, qsizetype size)
{
    static const char* const breaks[] = {"\r\n", "\n", "\r", "\n\r"};
    QByteArray text;
    while (text.size() < size) {
        const int length = int(random() % 200);
        QByteArray line(length, 'a');
        for (char& c : line) {
            const unsigned kind = random() % 16;
            c = kind == 0 ? '\t' : kind < 4 ? ' ' : kind == 4 ? '#' : char(0xb0 + random() % 16);
        }
        if (random() % 6 == 0)
            line = QByteArray(int(random() % 70), random() % 2 ? ' ' : '\t'); // blank, maybe long
        text += line + breaks[random() % std::size(breaks)];
    }
    return text;
}

// Runs of lines of a few bytes (blank ones of spaces and tabs, a letter, a digit, a start
// string) between longer lines: the converter moves the lines of such a run in narrower steps.
QByteArray ShortLineText(std::mt19937& random, qsizetype size)
{
    static const char* const lines[] = {"", "  ", "\t", " \t ", "a", "1.", "#x", "\t\tb", "   ", "\xb0\xa1"};
    static const char* const breaks[] = {"\r\n", "\n", "\r"};
    QByteArray text;
    while (text.size() < size) {
        if (random() % 12 == 0)
            text += QByteArray(int(20 + random() % 60), char(0xb0 + random() % 16));
        else
            text += lines[random() % std::size(lines)];
        text += breaks[random() % std::size(breaks)];
    }
    return text;
}

QByteArray RegionEdgeText()
{
    constexpr qsizetype region = qsizetype{1} << 16;
    std::mt19937 random(65536);
    QByteArray text = BlockEdgeText(random, region - 300);
    text += QByteArray(region - 1 - text.size(), 'x') + "\r\n"; // a CR LF across the region edge
    text += BlockEdgeText(random, region - 200) + QByteArray(region + 500, '\t') + "\r\n"; // a line longer than a region
    text += QByteArray(3 * region, 'y'); // and one to the end, without a break
    return text;
}

QByteArray Mismatch(const TConvertOptions& options, const QByteArray& text, const QByteArray& got,
                    const QByteArray& expected)
{
    const auto shown = [](const QByteArray& bytes) { return bytes.left(4000).toPercentEncoding(); };
    return Describe(options) + "\ntext:      " + shown(text) + "\ngot:       " + shown(got)
           + "\nexpected:  " + shown(expected);
}

void CompareWithReference(const TConvertOptions& options, const QByteArray& text)
{
    const QByteArray fused = Bytes(ConvertText(View(text), options));
    const QByteArray reference = Bytes(ReferenceConvertText(View(text), options));
    if (fused != reference)
        QFAIL(Mismatch(options, text, fused, reference));
}

struct TStreamed {
    QByteArray bytes;
    std::optional<std::uint64_t> nul;
};

// The text in pieces at the cuts (ascending; a cut twice gives an empty piece), through the
// streaming converter.
TStreamed Streamed(const QByteArray& text, const std::vector<qsizetype>& cuts, const TConvertOptions& options)
{
    TStreamConverter converter(options);
    ByteString out;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        converter.Feed(View(text.mid(from, cut - from)), out);
        from = cut;
    }
    converter.Finish(View(text.mid(from)), out);
    return {Bytes(out), converter.NulOffset()};
}

// A text without a NUL whose lines meet the block edges, the edge of a region, and the marked
// part's end in a line longer than that.
QByteArray MarkEdgeText()
{
    constexpr qsizetype region = qsizetype{1} << 16;
    std::mt19937 random(131072);
    QByteArray text = BlockEdgeText(random, region - 300);
    text += QByteArray(region - 1 - text.size(), 'x') + "\r\n";
    return text + QByteArray(qsizetype(engine::regionMarkedBytes) + 200, '\t') + "\r\nend\r";
}

} // namespace

void TestConvertEquivalence::initTestCase()
{
    std::mt19937 random(20240521);
    for (int i = 0; i < 24; ++i)
        randomTexts_.push_back(RandomText(random));
}

void TestConvertEquivalence::cleanup()
{
    engine::UseInstructionSet(nullptr);
}

void TestConvertEquivalence::AddInstructionSetRows(const char* name, const std::vector<ByteString>& prefixes,
                                                   const QList<QByteArray>& texts)
{
    for (const engine::TInstructionSet* set : engine::RunnableInstructionSets())
        QTest::addRow("%s, %s", name, set->name) << QByteArray(set->name) << prefixes << texts;
}

namespace {

void UseSet(const QByteArray& name)
{
    for (const engine::TInstructionSet* set : engine::RunnableInstructionSets())
        if (name == set->name)
            engine::UseInstructionSet(set);
}

} // namespace

void TestConvertEquivalence::fusedMatchesReference_data()
{
    QTest::addColumn<QByteArray>("set");
    QTest::addColumn<std::vector<ByteString>>("prefixes");
    QTest::addColumn<QList<QByteArray>>("texts");

    const QList<QByteArray> tricky(std::begin(trickyTexts), std::end(trickyTexts));
    const QList<QByteArray> random(randomTexts_.begin(), randomTexts_.end());
    std::mt19937 edges(64);
    QList<QByteArray> blockEdges;
    for (int i = 0; i < 6; ++i)
        blockEdges.append(BlockEdgeText(edges, 700));
    blockEdges.append(ShortLineText(edges, 700));
    for (std::size_t list = 0; list < std::size(prefixLists); ++list) {
        AddInstructionSetRows(qPrintable(QString("tricky texts, prefix list %1").arg(list)), prefixLists[list], tricky);
        AddInstructionSetRows(qPrintable(QString("random texts, prefix list %1").arg(list)), prefixLists[list], random);
        AddInstructionSetRows(qPrintable(QString("block edges, prefix list %1").arg(list)), prefixLists[list], blockEdges);
    }
}

void TestConvertEquivalence::fusedMatchesReference()
{
    QFETCH(QByteArray, set);
    QFETCH(std::vector<ByteString>, prefixes);
    QFETCH(QList<QByteArray>, texts);
    UseSet(set);
    for (unsigned switches = 0; switches < 1u << switchCount; ++switches)
        for (const auto& counts : countPairs)
            for (const QByteArray& text : texts)
                CompareWithReference(OptionsFor(switches, counts, prefixes), text);
}

// Texts of several regions: one switch at a time, and all of them, for their cost.
void TestConvertEquivalence::longTextsMatchReference_data()
{
    QTest::addColumn<QByteArray>("set");
    QTest::addColumn<std::vector<ByteString>>("prefixes");
    QTest::addColumn<QList<QByteArray>>("texts");
    AddInstructionSetRows("region edges", prefixLists[2], {RegionEdgeText()});
    AddInstructionSetRows("region edges, one-byte start string", prefixLists[1], {RegionEdgeText()});
}

void TestConvertEquivalence::longTextsMatchReference()
{
    QFETCH(QByteArray, set);
    QFETCH(std::vector<ByteString>, prefixes);
    QFETCH(QList<QByteArray>, texts);
    UseSet(set);
    for (unsigned switches : {0u, 1u, 2u, 4u, 8u, 8u | 16u | 32u | 64u | 128u | 256u, (1u << switchCount) - 1})
        CompareWithReference(OptionsFor(switches, {2, 4}, prefixes), texts.front());
}

void TestConvertEquivalence::anyCutGivesTheWholeConversion_data()
{
    QTest::addColumn<QByteArray>("text");
    for (std::size_t i = 0; i < std::size(trickyTexts); ++i)
        QTest::addRow("tricky text %zu", i) << trickyTexts[i];
    for (std::size_t i = 0; i < 6; ++i)
        QTest::addRow("random text %zu", i) << randomTexts_[i];
}

// Every cut in one place and every text fed a byte at a time, for every switch combination
// (counts 2 and 4, the long start-string list), against the text converted in one piece.
void TestConvertEquivalence::anyCutGivesTheWholeConversion()
{
    QFETCH(QByteArray, text);
    for (unsigned switches = 0; switches < 1u << switchCount; ++switches) {
        const TConvertOptions options = OptionsFor(switches, {2, 4}, prefixLists[2]);
        const QByteArray whole = Bytes(ConvertText(View(text), options));
        std::vector<qsizetype> everyByte;
        for (qsizetype cut = 0; cut <= text.size(); ++cut) {
            const QByteArray cutOnce = Streamed(text, {cut}, options).bytes;
            if (cutOnce != whole)
                QFAIL(Mismatch(options, text, cutOnce, whole) + "\ncut at " + QByteArray::number(cut));
            everyByte.insert(everyByte.end(), {cut, cut});
        }
        const QByteArray byBytes = Streamed(text, everyByte, options).bytes;
        if (byBytes != whole)
            QFAIL(Mismatch(options, text, byBytes, whole) + "\nfed a byte at a time, an empty piece after each");
    }
}

void TestConvertEquivalence::nulOffsetIsReported_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("nul"); // -1: none
    QTest::newRow("none") << QByteArray("a\r\nb") << qsizetype(-1);
    QTest::newRow("first byte") << QByteArray("\0a\r\n", 4) << qsizetype(0);
    QTest::newRow("after a CR") << QByteArray("ab\r\0\nc", 6) << qsizetype(3);
    QTest::newRow("two, the first counts") << QByteArray("abc\0d\0", 6) << qsizetype(3);
    QTest::newRow("far in") << QByteArray(70000, 'x') + QByteArray(1, '\0') + "tail" << qsizetype(70000);
}

// Wherever the text is cut, the offset of its first NUL counts from the text's start, and
// nothing after it is converted.
void TestConvertEquivalence::nulOffsetIsReported()
{
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, nul);
    const TConvertOptions options = OptionsFor(1u << 3, {0, 0}, {});
    const QByteArray expected = Bytes(ConvertText(View(text), options));
    for (const qsizetype cut : {qsizetype(0), qsizetype(1), nul, nul + 1, text.size() - 1}) {
        if (cut < 0 || cut > text.size())
            continue;
        TStreamConverter converter(options);
        ByteString out;
        converter.Feed(View(text.left(cut)), out);
        converter.Feed(View(text.mid(cut)), out);
        converter.Feed("more\r\n", out);
        converter.Finish({}, out);
        QCOMPARE(converter.NulOffset().has_value(), nul >= 0);
        if (nul >= 0)
            QCOMPARE(*converter.NulOffset(), std::uint64_t(nul));
        else
            continue; // without a NUL the extra piece is converted too
        QCOMPARE(Bytes(out), expected);
    }
}

void TestConvertEquivalence::nulAnywhereEndsTheText_data()
{
    QTest::addColumn<QByteArray>("set");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::vector<qsizetype>>("places");
    std::mt19937 random(7);
    const QByteArray blocks = BlockEdgeText(random, 300);
    std::vector<qsizetype> everyByte(std::size_t(blocks.size()));
    std::iota(everyByte.begin(), everyByte.end(), 0);
    const QByteArray edges = MarkEdgeText();
    constexpr qsizetype region = qsizetype{1} << 16;
    std::vector<qsizetype> nearEdges;
    for (qsizetype at = region - 70; at < region + 70; ++at)
        nearEdges.push_back(at);
    const qsizetype unmarked = region + 1 + qsizetype(engine::regionMarkedBytes);
    for (const qsizetype at : {0, 1, 63, 64, 65, 127, 128, 150, 199, 200, 201, 202, 203, 204})
        nearEdges.push_back(unmarked + at);
    for (const engine::TInstructionSet* set : engine::RunnableInstructionSets()) {
        QTest::addRow("every byte of lines at block edges, %s", set->name) << QByteArray(set->name) << blocks << everyByte;
        QTest::addRow("region edge and a line past the marked part, %s", set->name)
            << QByteArray(set->name) << edges << nearEdges;
    }
}

// A NUL put in place of any byte: the text ends there, whole or cut into pieces just before,
// at or after it (after a CR that ends a piece, too), and NulOffset says where it was.
void TestConvertEquivalence::nulAnywhereEndsTheText()
{
    QFETCH(QByteArray, set);
    QFETCH(QByteArray, text);
    QFETCH(std::vector<qsizetype>, places);
    UseSet(set);
    for (const unsigned switches : {0u, 2u, 4u | 8u | 128u, (1u << switchCount) - 1}) {
        const TConvertOptions options = OptionsFor(switches, {2, 4}, prefixLists[2]);
        for (const qsizetype nul : places) {
            QByteArray withNul = text;
            withNul[nul] = '\0';
            const QByteArray expected = Bytes(ConvertText(View(text.left(nul)), options));
            const auto check = [&](const TStreamed& got, const char* how) {
                if (got.bytes != expected)
                    QFAIL(Mismatch(options, withNul, got.bytes, expected) + "\nNUL at " + QByteArray::number(nul) + how);
                if (got.nul != std::optional<std::uint64_t>(nul))
                    QFAIL(Describe(options) + "\nNUL at " + QByteArray::number(nul) + how + ": wrong offset");
            };
            check(Streamed(withNul, {}, options), ", one piece");
            check(Streamed(withNul, {std::max<qsizetype>(nul - 1, 0)}, options), ", cut before it");
            check(Streamed(withNul, {nul}, options), ", cut at it");
            check(Streamed(withNul, {nul + 1}, options), ", cut after it");
        }
    }
}

QTEST_APPLESS_MAIN(TestConvertEquivalence)
#include "test_convert_equivalence.moc"
