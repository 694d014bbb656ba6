// The streaming converter against ConvertText of the whole text: the text cut into pieces at
// every place, fed a byte at a time, and with a NUL anywhere, with each instruction set the
// processor runs.

#include "ConversionCases.h"
#include "InstructionSets.h"
#include "StreamConverter.h"

#include <doctest/doctest.h>

#include <numeric>
#include <optional>

using namespace kelvo;
using namespace kelvo::test;
using namespace std::string_literals;

namespace {

struct TStreamed {
    ByteString bytes;
    std::optional<std::uint64_t> nul;
};

// The text in pieces at the cuts (ascending; a cut twice gives an empty piece), through the
// streaming converter.
TStreamed Streamed(std::string_view text, const std::vector<std::size_t>& cuts, const TConvertOptions& options)
{
    TStreamConverter converter(options);
    ByteString out;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        converter.Feed(text.substr(from, cut - from), out);
        from = cut;
    }
    converter.Finish(text.substr(from), out);
    return {out, converter.NulOffset()};
}

} // namespace

// Every cut in one place and every text fed a byte at a time, for every switch combination
// (counts 2 and 4, the long start-string list), against the text converted in one piece.
TEST_CASE("a text cut anywhere converts as the whole text")
{
    std::vector<ByteString> texts = TrickyTexts();
    const std::vector<ByteString> random = RandomTexts(6);
    texts.insert(texts.end(), random.begin(), random.end());
    for (const ByteString& text : texts)
        for (unsigned switches = 0; switches <= allSwitches; ++switches) {
            const TConvertOptions options = OptionsFor(switches, {2, 4}, prefixLists[2]);
            const ByteString whole = ConvertText(text, options);
            std::vector<std::size_t> everyByte;
            for (std::size_t cut = 0; cut <= text.size(); ++cut) {
                const ByteString cutOnce = Streamed(text, {cut}, options).bytes;
                if (cutOnce != whole)
                    FAIL(Mismatch(options, text, cutOnce, whole) << "\ncut at " << cut);
                everyByte.insert(everyByte.end(), {cut, cut});
            }
            const ByteString byBytes = Streamed(text, everyByte, options).bytes;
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
        ByteString text;
        std::optional<std::size_t> nul;
    } cases[] = {
        {"none", "a\r\nb", std::nullopt},
        {"first byte", "\0a\r\n"s, 0},
        {"after a CR", "ab\r\0\nc"s, 3},
        {"two, the first counts", "abc\0d\0"s, 3},
        {"far in", ByteString(70000, 'x') + '\0' + "tail", 70000},
    };
    const TConvertOptions options = OptionsFor(1u << 3, {0, 0}, {});
    for (const auto& c : cases) {
        const ByteString expected = ConvertText(c.text, options);
        std::vector<std::size_t> cuts = {0, 1, c.text.size() - 1};
        if (c.nul)
            cuts.insert(cuts.end(), {*c.nul, *c.nul + 1});
        for (const std::size_t cut : cuts) {
            if (cut > c.text.size())
                continue;
            INFO(c.name << ", cut at " << cut);
            TStreamConverter converter(options);
            ByteString out;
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
    const ByteString blocks = BlockEdgeText(random, 300);
    std::vector<std::size_t> everyByte(blocks.size());
    std::iota(everyByte.begin(), everyByte.end(), 0);
    std::vector<std::size_t> nearEdges;
    for (std::size_t at = region - 70; at < region + 70; ++at)
        nearEdges.push_back(at);
    const std::size_t unmarked = region + 1 + engine::regionMarkedBytes;
    for (const std::size_t at : {0, 1, 63, 64, 65, 127, 128, 150, 199, 200, 201, 202, 203, 204})
        nearEdges.push_back(unmarked + at);
    const struct {
        const char* name;
        ByteString text;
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
                    ByteString withNul = c.text;
                    withNul[nul] = '\0';
                    const ByteString expected = ConvertText(std::string_view(c.text).substr(0, nul), options);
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
