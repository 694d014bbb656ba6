// The conversion in blocks on several threads against ConvertText of the whole text: tiny
// blocks put the cuts everywhere (CR LF pairs, blank lines and long lines at block edges, a
// NUL in a later block), several worker counts let the blocks finish out of order; failures
// of reading or writing end it with their exception; the input read ahead stays bounded.

#include "BlockConversion.h"
#include "StreamConverter.h"

#include <QTest>

#include <atomic>
#include <random>
#include <stdexcept>

using namespace kelvo;
using namespace kelvo::cli;

Q_DECLARE_METATYPE(std::string)

class TestBlockConversion : public QObject {
    Q_OBJECT

private slots:
    void sameBytesAsOnePiece_data();
    void sameBytesAsOnePiece();
    void randomTextsAsOnePiece();
    void failureEndsTheConversion_data();
    void failureEndsTheConversion();
    void readsBoundedAhead();
    void lastLineBlankness_data();
    void lastLineBlankness();
};

namespace {

// An input handed out as a reader asks for it, fewer bytes only at its end.
class TTextSource {
public:
    explicit TTextSource(std::string_view text) : rest_(text) {}
    std::size_t operator()(char* into, std::size_t size)
    {
        const std::size_t taken = std::min(size, rest_.size());
        std::copy_n(rest_.data(), taken, into);
        rest_.remove_prefix(taken);
        read_ += taken;
        return taken;
    }
    std::size_t Read() const { return read_; } // also from the writer thread

private:
    std::string_view rest_;
    std::atomic<std::size_t> read_ = 0;
};

struct TBlockRun {
    std::string out;
    std::optional<std::uint64_t> nul;
};

// text, of which the first firstSize bytes are given as read already.
TBlockRun InBlocks(std::string_view text, std::size_t firstSize, const TConvertOptions& options, TBlockLayout layout)
{
    TTextSource source(text.substr(firstSize));
    TBlockRun run;
    run.nul = ConvertInBlocks(text.substr(0, firstSize), std::ref(source),
                              [&run](std::string_view bytes) { run.out += bytes; }, options, layout);
    return run;
}

const TConvertOptions optionSets[] = {
    {},
    {.CollapseBlankLines = true},
    {.JoinLines = true},
    {.RemoveLeadingSpaces = true, .LeadingSpaceCount = 2, .ExpandTabs = true, .TabSpaceCount = 3,
     .CollapseBlankLines = true, .JoinLines = true, .JoinSkipDigitStart = true, .JoinAddSpace = true,
     .JoinSkipPrefixes = true, .SkipPrefixes = {"#", "ab"}},
    {.ExpandTabs = true, .TabSpaceCount = 4, .CollapseBlankLines = true, .JoinLines = true,
     .JoinSkipSpaceStart = true, .JoinSkipSymbolStart = true},
};

constexpr std::size_t blockSizes[] = {1, 2, 3, 8, 64, 300, 4096};
constexpr unsigned workerCounts[] = {1, 2, 5};

QByteArray Shown(std::string_view bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size())).left(400).toPercentEncoding();
}

// Every option set, block size and worker count, with some of the text read already, gives the bytes and the NUL offset of the whole text's conversion.
void CompareWithOnePiece(std::string_view text)
{
    const std::string::size_type nul = text.find('\0');
    for (std::size_t set = 0; set < std::size(optionSets); ++set) {
        const std::string expected = ConvertText(text, optionSets[set]);
        for (const std::size_t blockSize : blockSizes)
            for (const unsigned workers : workerCounts)
                {
                    const std::size_t first = (blockSize + workers) % (text.size() + 1);
                    const TBlockRun run = InBlocks(text, first, optionSets[set], {blockSize, workers});
                    if (run.out != expected || run.nul != (nul == text.npos ? std::nullopt : std::optional<std::uint64_t>(nul)))
                        QFAIL(QByteArray("options " + QByteArray::number(set) + ", blocks of " + QByteArray::number(blockSize)
                                         + ", workers " + QByteArray::number(workers) + ", first " + QByteArray::number(first)
                                         + "\ntext:     " + Shown(text) + "\ngot:      " + Shown(run.out)
                                         + "\nexpected: " + Shown(expected)));
                }
    }
}

} // namespace

void TestBlockConversion::sameBytesAsOnePiece_data()
{
    QTest::addColumn<std::string>("text");
    using namespace std::string_literals;
    QTest::newRow("empty") << ""s;
    QTest::newRow("one break") << "\r\n"s;
    QTest::newRow("CR LF pairs at every cut") << "a\r\nb\r\r\n\r\nc\n\r\rd\r\n"s;
    QTest::newRow("lone CRs and LF CR") << "a\rb\r\rc\n\rd\r"s;
    QTest::newRow("blank lines at block starts") << "a\r\n\r\n \r\n\t\r\n\r\nb\r\n  \r\n\r\n#c\r\n\r\n"s;
    // Blocks that end after a blank line and start with one, long enough for the converter's
    // block paths: without pass 3 the blank line after the cut stays.
    QTest::newRow("blank lines at the cuts of long blocks") << [] {
        std::string text;
        for (int i = 0; i < 1500; ++i)
            text += i % 3 == 0 ? "a\r\n\r\n\r\n\r\n" : i % 3 == 1 ? "b \r\r\n  \n\n" : "\tc\r\n\r\n";
        return text;
    }();
    QTest::newRow("blank lines at the start and end") << "\r\n \r\n\r\na\r\nb\r\n\r\n\r\n"s;
    QTest::newRow("leading spaces and tabs") << "  one\r\n  two\n\n\r\tthree\rfour"s;
    QTest::newRow("a line longer than a block") << "x\r\n"s + std::string(300, 'y') + "\t z\r\n\r\n" + std::string(150, ' ') + "\r\nw"s;
    QTest::newRow("one line, no break") << std::string(200, 'q') + "\tr"s;
    QTest::newRow("NUL in the first line") << "ab\0c\r\nd\r\n"s;
    QTest::newRow("NUL in a later block") << "one\r\ntwo\r\n\r\nthree four\r\nfi\0ve\r\nsix\0\r\n"s;
    QTest::newRow("NUL right after a break") << "a\r\n\r\n\0b\r\n"s;
    QTest::newRow("NUL between CR and LF") << "a\r\0\nb"s;
    QTest::newRow("start strings and classes") << "1. a\r\nb\r\n#c\r\nabd\r\n a\r\n\tb\r\n\xb0\xa1\r\n_x"s;
    QTest::newRow("UTF-8 mark kept as bytes") << "\xef\xbb\xbfone\r\n\r\ntwo"s;
}

void TestBlockConversion::sameBytesAsOnePiece()
{
    QFETCH(std::string, text);
    CompareWithOnePiece(text);
}

void TestBlockConversion::randomTextsAsOnePiece()
{
    static const char* const pieces[] = {" ", "  ", "\t", "\r", "\n", "\r\n", "\n\r", "a", "ab", "1", "#", "\xb0\xa1"};
    std::mt19937 random(90210);
    for (int i = 0; i < 40; ++i) {
        std::string text;
        for (unsigned n = random() % 60; n > 0; --n)
            text += pieces[random() % std::size(pieces)];
        if (i % 10 == 9 && !text.empty())
            text.insert(random() % text.size(), 1, '\0');
        CompareWithOnePiece(text);
    }
}

void TestBlockConversion::failureEndsTheConversion_data()
{
    QTest::addColumn<bool>("reading");   // else writing fails
    QTest::addColumn<int>("failingCall"); // of the reader or the writer, from 0
    QTest::addColumn<unsigned>("workers");
    for (const unsigned workers : {1u, 4u}) {
        const QByteArray suffix = ", workers " + QByteArray::number(workers);
        QTest::newRow("first read" + suffix) << true << 0 << workers;
        QTest::newRow("later read" + suffix) << true << 7 << workers;
        QTest::newRow("first write" + suffix) << false << 0 << workers;
        QTest::newRow("later write" + suffix) << false << 7 << workers;
    }
}

// The exception of the failing call comes out and nothing is written after it.
void TestBlockConversion::failureEndsTheConversion()
{
    QFETCH(bool, reading);
    QFETCH(int, failingCall);
    QFETCH(unsigned, workers);
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    TTextSource source(text);
    int reads = 0;
    int writes = 0;
    int writesAfterFailure = 0;
    const TBlockReader read = [&](char* into, std::size_t size) {
        if (reading && reads++ == failingCall)
            throw std::runtime_error("read failed");
        return source(into, size);
    };
    const TBlockWriter write = [&](std::string_view) {
        writesAfterFailure += !reading && writes > failingCall;
        if (!reading && writes++ == failingCall)
            throw std::runtime_error("write failed");
    };
    try {
        ConvertInBlocks({}, read, write, optionSets[3], {64, workers});
        QFAIL("no failure came out");
    } catch (const std::runtime_error& failure) {
        QCOMPARE(QByteArray(failure.what()), QByteArray(reading ? "read failed" : "write failed"));
    }
    QCOMPARE(writesAfterFailure, 0);
}

// The reader stays a few blocks per worker ahead of the writer, whatever the input's size.
void TestBlockConversion::readsBoundedAhead()
{
    constexpr std::size_t blockSize = 1000;
    constexpr unsigned workers = 3;
    const std::string line = "0123456789abcdef\r\n"; // converted into itself
    std::string text;
    while (text.size() < 200 * blockSize)
        text += line;
    TTextSource source(text);
    std::size_t written = 0;
    std::size_t mostAhead = 0;
    ConvertInBlocks({}, std::ref(source),
                    [&](std::string_view bytes) {
                        mostAhead = std::max(mostAhead, source.Read() - written);
                        written += bytes.size();
                    },
                    {}, {blockSize, workers});
    QCOMPARE(written, text.size());
    QVERIFY2(mostAhead <= 4 * (workers + 1) * blockSize, QByteArray::number(qulonglong(mostAhead)));
}

void TestBlockConversion::lastLineBlankness_data()
{
    QTest::addColumn<std::string>("text");
    QTest::addColumn<bool>("blank");
    using namespace std::string_literals;
    QTest::newRow("empty line") << "a\r\n\r\n"s << true;
    QTest::newRow("spaces, tabs, controls") << "a\n \t\x0c\x1a\x20\r\n"s << true;
    QTest::newRow("a byte above space") << "\r\n \x21\r\n"s << false;
    QTest::newRow("Hangul") << "\xb0\xa1\n"s << false;
    QTest::newRow("the only line, blank") << "  \r"s << true;
    QTest::newRow("the only line, not blank") << "  x\n"s << false;
    QTest::newRow("LF then CR: an empty line") << "a\n\r"s << true;
    QTest::newRow("CR CR LF: an empty line") << "a\r\r\n"s << true;
    QTest::newRow("blank line after a CR") << "x\r \n"s << true;
    QTest::newRow("text after a blank line") << "\r\n\r\nx\r\n"s << false;
}

void TestBlockConversion::lastLineBlankness()
{
    QFETCH(std::string, text);
    QFETCH(bool, blank);
    QCOMPARE(EndsWithBlankLine(text), blank);
}

QTEST_APPLESS_MAIN(TestBlockConversion)
#include "test_block_conversion.moc"
