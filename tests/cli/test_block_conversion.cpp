// The conversion in blocks on several threads against ConvertText of the whole text: tiny
// blocks put the cuts everywhere (CR LF pairs, blank lines and long lines at block edges, a
// NUL in a later block), several worker counts let the blocks finish out of order; failures
// of reading or writing end it with their exception; the input read ahead stays bounded.

#include "BlockConversion.h"
#include "StreamConverter.h"

#include <doctest/doctest.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <span>
#include <stdexcept>

using namespace kelvo;
using namespace kelvo::cli;
using namespace std::string_literals;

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
    run.nul = ConvertInBlocks(
        text.substr(0, firstSize), std::ref(source), [&run](std::string_view bytes) { run.out += bytes; }, options,
        layout);
    return run;
}

const TConvertOptions optionSets[] = {
    {},
    {.CollapseBlankLines = true},
    {.JoinLines = true},
    {.RemoveLeadingSpaces = true,
        .LeadingSpaceCount = 2,
        .ExpandTabs = true,
        .TabSpaceCount = 3,
        .CollapseBlankLines = true,
        .JoinLines = true,
        .JoinSkipDigitStart = true,
        .JoinAddSpace = true,
        .JoinSkipPrefixes = true,
        .SkipPrefixes = {"#", "ab"}},
    {.ExpandTabs = true,
        .TabSpaceCount = 4,
        .CollapseBlankLines = true,
        .JoinLines = true,
        .JoinSkipSpaceStart = true,
        .JoinSkipSymbolStart = true},
};

constexpr std::size_t blockSizes[] = {1, 2, 3, 8, 64, 300, 4096};
constexpr unsigned workerCounts[] = {1, 2, 5};

// The first bytes, those outside printable ASCII as \xNN.
std::string Shown(std::string_view bytes)
{
    std::string shown;
    for (const char c : bytes.substr(0, 400)) {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(static_cast<unsigned char>(c)));
        shown += c >= ' ' && c <= '~' && c != '\\' ? std::string(1, c) : std::string(escaped);
    }
    return shown;
}

// Every option set, block size from leastBlock on and worker count, with some of the text read already, gives the bytes
// and the NUL offset of the whole text's conversion; heldLine as the layout's. Block sizes stop at the first that holds
// the whole text: the larger ones would read it into one block again.
void CompareWithOnePiece(std::string_view text, std::size_t leastBlock = 1,
    std::size_t heldLine = TBlockLayout().heldLine, std::span<const unsigned> workersToRun = workerCounts)
{
    const std::string::size_type nul = text.find('\0');
    for (std::size_t set = 0; set < std::size(optionSets); ++set) {
        const std::string expected = ConvertText(text, optionSets[set]);
        for (const std::size_t blockSize : blockSizes) {
            if (blockSize < leastBlock)
                continue;
            for (const unsigned workers : workersToRun) {
                const std::size_t first = (blockSize + workers) % (text.size() + 1);
                const TBlockRun run = InBlocks(text, first, optionSets[set], {blockSize, workers, heldLine});
                if (run.out != expected
                    || run.nul != (nul == text.npos ? std::nullopt : std::optional<std::uint64_t>(nul)))
                    FAIL("options " << set << ", blocks of " << blockSize << ", workers " << workers << ", first "
                                    << first << "\ntext:     " << Shown(text) << "\ngot:      " << Shown(run.out)
                                    << "\nexpected: " << Shown(expected));
            }
            if (blockSize > text.size())
                break;
        }
    }
}

struct TTextCase {
    const char* name;
    std::string text;
    std::size_t leastBlock = 1; // the block sizes the case needs
};

void CompareCases(std::span<const TTextCase> cases)
{
    for (const TTextCase& c : cases) {
        INFO(c.name);
        CompareWithOnePiece(c.text, c.leastBlock);
    }
}

} // namespace

TEST_CASE("blocks give the bytes and the NUL offset of the text converted as one piece")
{
    const TTextCase cases[] = {
        {"empty", ""s},
        {"one break", "\r\n"s},
        {"CR LF pairs at every cut", "a\r\nb\r\r\n\r\nc\n\r\rd\r\n"s},
        {"lone CRs and LF CR", "a\rb\r\rc\n\rd\r"s},
        {"blank lines at block starts", "a\r\n\r\n \r\n\t\r\n\r\nb\r\n  \r\n\r\n#c\r\n\r\n"s},
        {"blank lines at the start and end", "\r\n \r\n\r\na\r\nb\r\n\r\n\r\n"s},
        {"leading spaces and tabs", "  one\r\n  two\n\n\r\tthree\rfour"s},
        {"NUL in the first line", "ab\0c\r\nd\r\n"s},
        {"NUL in a later block", "one\r\ntwo\r\n\r\nthree four\r\nfi\0ve\r\nsix\0\r\n"s},
        {"NUL right after a break", "a\r\n\r\n\0b\r\n"s},
        {"NUL between CR and LF", "a\r\0\nb"s},
        {"start strings and classes", "1. a\r\nb\r\n#c\r\nabd\r\n a\r\n\tb\r\n\xb0\xa1\r\n_x"s},
        {"UTF-8 mark kept as bytes", "\xef\xbb\xbfone\r\n\r\ntwo"s},
    };
    CompareCases(cases);
}

// Apart from the texts above, so that the two run as test entries of their own: these are cut
// into a few hundred blocks each.
TEST_CASE("blocks of long lines and of long blocks give the bytes of the text converted as one piece")
{
    const TTextCase cases[] = {
        {"a line longer than a block",
            "x\r\n"s + std::string(300, 'y') + "\t z\r\n\r\n" + std::string(150, ' ') + "\r\nw"s},
        {"one line, no break", std::string(200, 'q') + "\tr"s},
        // Cut inside: the blocks after the first hold the line's tail alone.
        {"a long line ending in blanks, then blank lines",
            "x\t"s + std::string(200, 'y') + std::string(30, ' ') + "\t\r\n\r\n \r\nz"},
        // Blocks that end after a blank line and start with one, long enough for the
        // converter's block paths: without pass 3 the blank line after the cut stays. Smaller
        // blocks would cut it into its lines, as they cut the texts above.
        {"blank lines at the cuts of long blocks",
            [] {
                std::string text;
                for (int i = 0; i < 1500; ++i)
                    text += i % 3 == 0 ? "a\r\n\r\n\r\n\r\n" : i % 3 == 1 ? "b \r\r\n  \n\n" : "\tc\r\n\r\n";
                return text;
            }(),
            64},
    };
    CompareCases(cases);
}

// The cuts fall alike whatever the number of workers, which changes only the threads' order:
// each random text runs on one worker count, the next text on the next.
TEST_CASE("blocks of random texts give the bytes of the text converted as one piece")
{
    static const char* const pieces[] = {" ", "  ", "\t", "\r", "\n", "\r\n", "\n\r", "a", "ab", "1", "#", "\xb0\xa1"};
    std::mt19937 random(90210);
    for (std::size_t i = 0; i < 40; ++i) {
        std::string text;
        for (unsigned n = random() % 60; n > 0; --n)
            text += pieces[random() % std::size(pieces)];
        if (i % 10 == 9 && !text.empty())
            text.insert(random() % text.size(), 1, '\0');
        const std::span oneCount = std::span(workerCounts).subspan(i % std::size(workerCounts), 1);
        CompareWithOnePiece(text, 1, TBlockLayout().heldLine, oneCount);
    }
}

// The exception of the failing call comes out and nothing is written after it.
TEST_CASE("a failure of reading or writing ends the conversion")
{
    struct TFailure {
        bool reading;    // else writing fails
        int failingCall; // of the reader or the writer, from 0
    };
    for (const unsigned workers : {1u, 4u})
        for (const TFailure failure : {TFailure{true, 0}, TFailure{true, 7}, TFailure{false, 0}, TFailure{false, 7}}) {
            INFO((failure.reading ? "read " : "write ") << failure.failingCall << ", workers " << workers);
            std::string text;
            for (int i = 0; i < 2000; ++i)
                text += "line " + std::to_string(i) + "\r\n";
            TTextSource source(text);
            int reads = 0;
            int writes = 0;
            int writesAfterFailure = 0;
            const TBlockReader read = [&](char* into, std::size_t size) {
                if (failure.reading && reads++ == failure.failingCall)
                    throw std::runtime_error("read failed");
                return source(into, size);
            };
            const TBlockWriter write = [&](std::string_view) {
                writesAfterFailure += !failure.reading && writes > failure.failingCall;
                if (!failure.reading && writes++ == failure.failingCall)
                    throw std::runtime_error("write failed");
            };
            try {
                ConvertInBlocks({}, read, write, optionSets[3], {64, workers});
                FAIL_CHECK("no failure came out");
            } catch (const std::runtime_error& error) {
                CHECK(std::string(error.what()) == (failure.reading ? "read failed" : "write failed"));
            }
            CHECK(writesAfterFailure == 0);
        }
}

// A run's threads, made once, take one conversion after the other, a failed one among them.
TEST_CASE("the threads of a run convert one text after the other")
{
    TBlockThreads threads;
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "  line " + std::to_string(i) + (i % 7 == 0 ? "\r\n\r\n" : "\n\t");
    const TWorkerPool* first = nullptr;
    for (int round = 0; round < 3; ++round)
        for (std::size_t set = 0; set < std::size(optionSets); ++set)
            for (const unsigned workers : {1u, 4u}) {
                INFO("round " << round << ", options " << set << ", workers " << workers);
                const TBlockLayout layout{.blockSize = 64, .workers = workers, .threads = &threads};
                CHECK(InBlocks(text, 10, optionSets[set], layout).out == ConvertText(text, optionSets[set]));
                int reads = 0;
                TTextSource source(text);
                const TBlockReader failing = [&](char* into, std::size_t size) {
                    if (reads++ == 3)
                        throw std::runtime_error("read failed");
                    return source(into, size);
                };
                CHECK_THROWS_AS(ConvertInBlocks(
                                    {}, failing, [](std::string_view) {}, optionSets[set], layout),
                    std::runtime_error);
                const TWorkerPool& pool = threads.Take(5);
                CHECK((first == nullptr || &pool == first));
                first = &pool;
            }
}

// The reader stays a few blocks per worker ahead of the writer, whatever the input's size.
TEST_CASE("the input is read a bounded way ahead of the output")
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
    CHECK(written == text.size());
    CHECK(mostAhead <= 4 * (workers + 1) * blockSize);
}

TEST_CASE("whether a text's last line is blank")
{
    struct TBlankCase {
        const char* name;
        std::string text;
        bool blank;
    };
    const TBlankCase cases[] = {
        {"empty line", "a\r\n\r\n"s, true},
        {"spaces, tabs, controls", "a\n \t\x0c\x1a\x20\r\n"s, true},
        {"a byte above space", "\r\n \x21\r\n"s, false},
        {"Hangul", "\xb0\xa1\n"s, false},
        {"the only line, blank", "  \r"s, true},
        {"the only line, not blank", "  x\n"s, false},
        {"LF then CR: an empty line", "a\n\r"s, true},
        {"CR CR LF: an empty line", "a\r\r\n"s, true},
        {"blank line after a CR", "x\r \n"s, true},
        {"text after a blank line", "\r\n\r\nx\r\n"s, false},
    };
    for (const TBlankCase& c : cases) {
        INFO(c.name);
        CHECK(EndsWithBlankLine(c.text) == c.blank);
    }
}

// Lines longer than a block that are blank for their first blocks: blank to their end, after
// a blank line and after one that is not, or not blank after all, a tab's spaces or a start
// string of spaces at their start, a lone CR or a NUL ending one; the blocks cut them at every
// place. Past two blocks such a line goes into the spool, which gives it back or skips it.
TEST_CASE("blocks cut lines that are blank so far as the text converted as one piece")
{
    const auto blank = [](std::size_t size) {
        std::string bytes;
        while (bytes.size() < size)
            bytes += " \t  \t\t   \x0c"[bytes.size() % 10];
        return bytes;
    };
    const std::string lines = "x\r\n" + blank(160) + "\r\n" + blank(140) + "\r\ny\r\n" + blank(150) + "z w\r\n\r\n"
        + blank(150) + "\tq\r\n\tab" + blank(90) + "c\r\n" + blank(140) + "\r" + blank(135) + "\n";
    const TTextCase cases[] = {
        {"to the end", lines + blank(100)},
        {"a NUL after a blank line", "x\r\n\r\n" + blank(150) + '\0' + " x\r\n"},
        {"a NUL after a line that is not blank", "v\r\n" + blank(150) + '\0' + "\r\n"},
    };
    for (const TTextCase& c : cases) {
        INFO(c.name);
        CompareWithOnePiece(c.text, 1, 0);
    }
}
