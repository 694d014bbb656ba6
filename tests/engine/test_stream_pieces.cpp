// The streaming converter against ConvertText of the whole text: the text cut into pieces at
// every place, fed a byte at a time, and with a NUL anywhere, with each instruction set the
// processor runs.

#include "ConversionCases.h"
#include "InstructionSets.h"
#include "ReferenceConvert.h"
#include "StreamConverter.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <numeric>
#include <optional>

using namespace kelvo;
using namespace kelvo::test;
using namespace std::string_literals;

namespace {

struct TStreamed {
    TByteString bytes;
    std::optional<std::uint64_t> nul;
};

// The text in pieces at the cuts (ascending; a cut twice gives an empty piece), through the
// streaming converter.
TStreamed Streamed(std::string_view text, const std::vector<std::size_t>& cuts, const TConvertOptions& options)
{
    TStreamConverter converter(options);
    TByteString out;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        converter.Feed(text.substr(from, cut - from), out);
        from = cut;
    }
    converter.Finish(text.substr(from), out);
    return {out, converter.NulOffset()};
}

std::optional<std::uint64_t> ConvertedNul(std::string_view text)
{
    const std::size_t nul = text.find('\0');
    return nul == text.npos ? std::nullopt : std::optional<std::uint64_t>(nul);
}

} // namespace

// Every cut in one place and every text fed a byte at a time, for every switch combination
// (counts 2 and 4, the long start-string list), against the text converted in one piece.
TEST_CASE("a text cut anywhere converts as the whole text")
{
    std::vector<TByteString> texts = TrickyTexts();
    const std::vector<TByteString> random = RandomTexts(6);
    texts.insert(texts.end(), random.begin(), random.end());
    for (const TByteString& text : texts)
        for (unsigned switches = 0; switches <= allSwitches; ++switches) {
            const TConvertOptions options = OptionsFor(switches, {2, 4}, prefixLists[2]);
            const TByteString whole = ConvertText(text, options);
            std::vector<std::size_t> everyByte;
            for (std::size_t cut = 0; cut <= text.size(); ++cut) {
                const TByteString cutOnce = Streamed(text, {cut}, options).bytes;
                if (cutOnce != whole)
                    FAIL(Mismatch(options, text, cutOnce, whole) << "\ncut at " << cut);
                everyByte.insert(everyByte.end(), {cut, cut});
            }
            const TByteString byBytes = Streamed(text, everyByte, options).bytes;
            if (byBytes != whole)
                FAIL(Mismatch(options, text, byBytes, whole) << "\nfed a byte at a time, an empty piece after each");
        }
}

// Wherever the text is cut, the offset of its first NUL counts from the text's start, and
// nothing after it is converted.
TEST_CASE("the first NUL's offset is reported from the text's start")
{
    const struct {
        const char* name;
        TByteString text;
        std::optional<std::size_t> nul;
    } cases[] = {
        {"none", "a\r\nb", std::nullopt},
        {"first byte", "\0a\r\n"s, 0},
        {"after a CR", "ab\r\0\nc"s, 3},
        {"two, the first counts", "abc\0d\0"s, 3},
        {"far in", TByteString(70000, 'x') + '\0' + "tail", 70000},
    };
    const TConvertOptions options = OptionsFor(1u << 3, {0, 0}, {});
    for (const auto& c : cases) {
        const TByteString expected = ConvertText(c.text, options);
        std::vector<std::size_t> cuts = {0, 1, c.text.size() - 1};
        if (c.nul)
            cuts.insert(cuts.end(), {*c.nul, *c.nul + 1});
        for (const std::size_t cut : cuts) {
            if (cut > c.text.size())
                continue;
            INFO(c.name << ", cut at " << cut);
            TStreamConverter converter(options);
            TByteString out;
            converter.Feed(std::string_view(c.text).substr(0, cut), out);
            converter.Feed(std::string_view(c.text).substr(cut), out);
            converter.Feed("more\r\n", out);
            converter.Finish({}, out);
            CHECK(converter.NulOffset() == c.nul);
            if (c.nul) // without a NUL the extra piece is converted too
                CHECK(out == expected);
        }
    }
}

// A NUL put in place of any byte: the text ends there, whole or cut into pieces just before,
// at or after it (after a CR that ends a piece, too), and NulOffset says where it was.
TEST_CASE("a NUL anywhere ends the text")
{
    constexpr std::size_t region = std::size_t{1} << 16;
    std::mt19937 random(7);
    const TByteString blocks = BlockEdgeText(random, 300);
    std::vector<std::size_t> everyByte(blocks.size());
    std::iota(everyByte.begin(), everyByte.end(), 0);
    std::vector<std::size_t> nearEdges;
    for (std::size_t at = region - 70; at < region + 70; ++at)
        nearEdges.push_back(at);
    const std::size_t unmarked = region + 1 + engine::RegionMarkedBytes;
    for (const std::size_t at : {0, 1, 63, 64, 65, 127, 128, 150, 199, 200, 201, 202, 203, 204})
        nearEdges.push_back(unmarked + at);
    const struct {
        const char* name;
        TByteString text;
        std::vector<std::size_t> places;
    } cases[] = {
        {"every byte of lines at block edges", blocks, everyByte},
        {"region edge and a line past the marked part", MarkEdgeText(), nearEdges},
    };
    for (const engine::TInstructionSet* set : engine::RunnableInstructionSets()) {
        engine::UseInstructionSet(set);
        for (const auto& c : cases)
            for (const unsigned switches : {0u, 2u, 4u | 8u | 128u, allSwitches}) {
                const TConvertOptions options = OptionsFor(switches, {2, 4}, prefixLists[2]);
                for (const std::size_t nul : c.places) {
                    TByteString withNul = c.text;
                    withNul[nul] = '\0';
                    const TByteString expected = ConvertText(std::string_view(c.text).substr(0, nul), options);
                    const auto check = [&](const TStreamed& got, const char* how) {
                        if (got.bytes != expected)
                            FAIL(set->name << ", " << c.name << ": " << Mismatch(options, withNul, got.bytes, expected)
                                           << "\nNUL at " << nul << how);
                        if (got.nul != std::optional<std::uint64_t>(nul))
                            FAIL(set->name << ", " << c.name << ": " << Describe(options) << "\nNUL at " << nul << how
                                           << ": wrong offset");
                    };
                    check(Streamed(withNul, {}, options), ", one piece");
                    check(Streamed(withNul, {nul > 0 ? nul - 1 : 0}, options), ", cut before it");
                    check(Streamed(withNul, {nul}, options), ", cut at it");
                    check(Streamed(withNul, {nul + 1}, options), ", cut after it");
                }
            }
    }
    engine::UseInstructionSet(nullptr);
}

namespace {

// Lines longer than the head a converter keeps of an open line: one that its first bytes
// decide (leading spaces, a start string, tabs, Hangul), followed by a blank line; one blank
// for longer than the head before a letter, after a blank line and after one that is not;
// blank ones, after a blank line and after one that is not; one cut by a NUL; one to the end
// without a break.
TByteString LongLineText()
{
    std::mt19937 random(200);
    const auto from = [&random](const auto& pieces, std::size_t size) {
        TByteString bytes;
        while (bytes.size() < size)
            bytes += pieces[random() % std::size(pieces)];
        return bytes;
    };
    static const char* const anyPieces[] = {"\t", "\t\t\t", " ", "    ", "\xb0\xa1", "#", "ab", "\x0c"};
    static const char* const blankPieces[] = {"\t", "\t\t", " ", "   ", "\x0c", "      "};
    const auto body = [&](std::size_t size) { return from(anyPieces, size); };
    const auto blank = [&](std::size_t size) { return from(blankPieces, size); };
    return "ab\r\n  #x" + body(LineHeadBytes + 5000) + "\r\n\r\n" + TByteString(LineHeadBytes + 3000, ' ') + "\tz"
        + body(3000) + "\n\t\tq" + body(LineHeadBytes) + "\r\n" + blank(LineHeadBytes + 2000) + "\r\n"
        + blank(LineHeadBytes + 1000) + "\n" + "y\r\n" + blank(LineHeadBytes + 500) + "w" + body(1000) + "\r\n"
        + "\t  #" + blank(LineHeadBytes) + "\r\n" + "  \t1." + body(LineHeadBytes + 100) + '\0' + body(500)
        + "\r\nlast";
}

// Where the pieces of a long line meet: around the kept head's end, inside runs of tabs and
// of spaces, between the line's CR and LF, and every few thousand bytes.
std::vector<std::size_t> LongLineCuts(const TByteString& text)
{
    std::vector<std::size_t> cuts;
    for (std::size_t lineStart = 0, at = 0; at <= text.size(); ++at) {
        const bool lineEnds = at == text.size() || text[at] == '\r' || text[at] == '\n';
        if (lineEnds) {
            for (const std::size_t head : {LineHeadBytes - 1, LineHeadBytes, LineHeadBytes + 1, LineHeadBytes + 2})
                if (lineStart + head < at)
                    cuts.push_back(lineStart + head);
            cuts.push_back(at); // before the break
            if (at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n')
                cuts.push_back(++at);
            lineStart = at + 1;
            cuts.insert(cuts.end(), {lineStart + 1, lineStart + 3}); // inside the line's first bytes
        } else if (at > 0 && text[at] == text[at - 1] && (text[at] == '\t' || text[at] == ' ') && at % 97 == 0) {
            cuts.push_back(at); // inside a run
        }
        if (at % 4099 == 0)
            cuts.push_back(at);
    }
    std::erase_if(cuts, [&](std::size_t cut) { return cut > text.size(); });
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

const unsigned longLineSwitches[]
    = {0u, 1u, 2u, 4u, 8u, 2u | 8u | 128u, 1u | 2u | 4u, 8u | 16u | 32u | 64u | 256u, allSwitches};

} // namespace

TEST_CASE("a line longer than the converter keeps converts as the whole text, in pieces cut anywhere in it")
{
    const TByteString text = LongLineText();
    const std::vector<std::size_t> cuts = LongLineCuts(text);
    std::vector<std::size_t> everyFewKiB;
    for (std::size_t at = 0; at < text.size(); at += 4096)
        everyFewKiB.push_back(at);
    for (const engine::TInstructionSet* set : engine::RunnableInstructionSets()) {
        engine::UseInstructionSet(set);
        for (const auto& counts : {std::pair{2, 4}, std::pair{5, 17}})
            for (const unsigned switches : longLineSwitches) {
                const TConvertOptions options = OptionsFor(switches, counts, prefixLists[2]);
                const TByteString whole = ConvertText(text, options);
                INFO(set->name << ", " << Describe(options));
                if (set == engine::RunnableInstructionSets().front())
                    REQUIRE(whole == reference::ReferenceConvertText(text, options));
                for (const auto& [how, pieces] :
                    {std::pair{"at the edges", cuts}, std::pair{"every 4 KiB", everyFewKiB}}) {
                    const TStreamed streamed = Streamed(text, pieces, options);
                    if (streamed.bytes != whole)
                        FAIL("cut " << how << ": " << Mismatch(options, text, streamed.bytes, whole));
                    CHECK(streamed.nul == ConvertedNul(text));
                }
            }
    }
    engine::UseInstructionSet(nullptr);
}

// The head of a decided line is written before the line ends, so that the converter keeps
// no more of it than LineHeadBytes and a piece.
TEST_CASE("the output follows a long line that its head decides")
{
    const TByteString line = "x\t" + TByteString(4 * LineHeadBytes, 'y');
    for (const unsigned switches : longLineSwitches) {
        const TConvertOptions options = OptionsFor(switches, {2, 4}, prefixLists[2]);
        INFO(Describe(options));
        TStreamConverter converter(options);
        TByteString out;
        for (std::size_t at = 0; at < line.size(); at += 1000)
            converter.Feed(std::string_view(line).substr(at, 1000), out);
        CHECK(out.size() + LineHeadBytes + 1000 > line.size());
        converter.Finish("\r\n", out);
        CHECK(out == ConvertText(line + "\r\n", options));
    }
}

// The way a text is cut into blocks inside a line: the converter before the cut writes the
// line's head, decided by it or by what the rest of the line holds, the one after it starts
// inside the line, told whether it is blank so far.
// Lines blank so far, after a blank line and after one that is not: blank to their end, or
// not, with runs of spaces and tabs across the cut, and their first bytes matching a start
// string of spaces or not.
TEST_CASE("a text cut inside a decided line converts on two converters as the whole text")
{
    const TByteString text = "  a\r\n\r\n\t#b\t\tc d\t\r\n\r\nend\te\r\n\t  \t \x0c  \tq r\r\n      \t   \r\n"
                             "   \t    \r\n\r\n  \t\t  # x\r\n \t \t  \r\nz\r\n     \t   ";
    for (unsigned switches = 0; switches <= allSwitches; ++switches)
        for (const auto& counts : {std::pair{2, 4}, std::pair{1, 1}}) {
            const TConvertOptions options = OptionsFor(switches, counts, prefixLists[2]);
            const TByteString whole = reference::ReferenceConvertText(text, options);
            for (std::size_t cut = 1; cut < text.size(); ++cut) {
                INFO(Describe(options) << ", cut at " << cut);
                TStreamConverter before(options);
                TByteString out;
                before.Feed(std::string_view(text).substr(0, cut), out);
                const std::size_t lineStart = text.find_last_of("\r\n", cut - 1) + 1;
                const std::string_view head = std::string_view(text).substr(lineStart, cut - lineStart);
                const bool afterBlank = lineStart > 0 && EndsWithBlankLine(std::string_view(text).substr(0, lineStart));
                const bool decided = before.DecidesLine(head, afterBlank);
                // Else what the rest of the line holds decides it, but for a blank line that
                // pass 3 drops.
                const std::size_t lineEnd = std::min(text.find_first_of("\r\n", cut), text.size());
                const TLineRest rest = IsBlank(std::string_view(text).substr(lineStart, lineEnd - lineStart))
                    ? TLineRest::Blank
                    : TLineRest::NotBlank;
                const bool known = head.size() >= before.HeadBytes()
                    && !(rest == TLineRest::Blank && before.DropsBlankLine(afterBlank));
                if (!before.FlushDecidedLine(out, decided ? TLineRest::Unknown : rest)) {
                    CHECK(!decided);
                    CHECK(!known);
                    continue;
                }
                CHECK((decided || known));
                TStreamConverter after(options);
                after.Restart({cut, IsBlank(head), true});
                after.Finish(std::string_view(text).substr(cut), out);
                if (out != whole)
                    FAIL(Mismatch(options, text, out, whole));
            }
        }
}

TEST_CASE("a line is decided by its head once it reaches past pass 1's count and the start strings and its output "
          "no longer hangs on whether it is blank")
{
    const struct {
        const char* name;
        unsigned switches;
        std::vector<TByteString> prefixes;
        const char* head;
        bool afterBlank;
        bool decides;
    } cases[] = {
        {"not blank", 1u | 8u | 256u, {"#", "abcd"}, "   abcd", false, true},
        {"not blank, after a blank line", 1u | 4u | 8u | 256u, {"#", "abcd"}, "xxxxxxx", true, true},
        {"the start string may follow", 1u | 8u | 256u, {"#", "abcd"}, "   abc", false, false},
        {"empty", 1u | 8u | 256u, {"#", "abcd"}, "", false, false},
        {"blank, passes 1 and 2 alone", 1u | 2u, {}, " \t  \t", true, true},
        {"blank, pass 3 drops it", 4u, {}, " \t  \t", true, false},
        {"blank, pass 3 keeps it", 4u, {}, " \t  \t", false, true},
        {"blank, pass 4 joins it unless blank", 8u, {}, " \t  \t", false, false},
        {"blank, pass 4 keeps spaces apart", 8u | 16u, {}, " \t  \t", false, true},
        {"blank, a tab as pass 2 leaves it", 2u | 8u | 16u, {}, "\t\t", false, true},
        {"blank, a tab as a symbol without pass 2", 1u | 8u | 16u, {}, "\t   ", false, false},
        {"blank, a control keeps apart as a symbol", 1u | 8u | 64u, {}, "\x0c    ", false, true},
        {"blank, a start string of spaces", 1u | 8u | 256u, {"#", "   "}, "      \t", false, true},
        {"blank, a start string of spaces by the tab", 1u | 2u | 8u | 256u, {"   "}, "   \t  ", false, true},
        {"blank, a start string of spaces not there", 1u | 8u | 256u, {"   "}, "   \t \x0c ", false, false},
    };
    for (const auto& c : cases) {
        INFO(c.name);
        const TStreamConverter converter(OptionsFor(c.switches, {3, 4}, c.prefixes));
        CHECK(converter.DecidesLine(c.head, c.afterBlank) == c.decides);
    }
}
