// TByteFinder against a plain byte-by-byte search, around its 64-byte blocks.

#include "ByteFinder.h"

#include <doctest/doctest.h>

#include <random>
#include <string>
#include <vector>

using namespace kelvo;

namespace {

using TBreakFinder = TByteFinder<'\r', '\n'>;

// When no break is left this gives the text's size, not npos, so that it can be compared directly
// with what Next returns. With from equal to the size the search finds nothing and the same value
// comes back.
std::size_t PlainNext(std::string_view text, std::size_t from)
{
    const std::size_t found = text.find_first_of("\r\n", from);
    return found == std::string_view::npos ? text.size() : found;
}

// Each offset in breaks must be below size, since it is written by index. Odd offsets get CR and
// even ones LF, so both bytes are searched for.
std::string TextWithBreaksAt(std::size_t size, const std::vector<std::size_t>& breaks)
{
    std::string text(size, 'a');
    // The filler runs from 0x80 to 0xfe and starts over after 127 bytes. It includes 0x8a and
    // 0x8d, which differ from LF and CR in the top bit alone, so a match that ignores that bit
    // would show.
    for (std::size_t i = 0; i < size; ++i)
        text[i] = char(0x80 + i % 0x7f); // never CR or LF
    for (const std::size_t at : breaks)
        text[at] = at % 2 ? '\r' : '\n';
    return text;
}

} // namespace

TEST_CASE("the finder finds every break in order, from every position")
{
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"short, none", TextWithBreaksAt(10, {})},
        {"short", TextWithBreaksAt(10, {0, 9})},
        {"one block less one", TextWithBreaksAt(63, {62})},
        {"one block", TextWithBreaksAt(64, {63})},
        {"one block and one", TextWithBreaksAt(65, {64})},
        {"block edges", TextWithBreaksAt(300, {0, 63, 64, 127, 128, 191, 255, 256, 299})},
        {"long, none", TextWithBreaksAt(300, {})},
        {"every byte", std::string(200, '\n')},
        {"nothing before the last", TextWithBreaksAt(200, {199})},
    };
    for (const auto& c : cases) {
        INFO(c.name);
        TBreakFinder finder(c.text);
        // One finder serves all the ascending positions, so whatever it keeps from one call to the
        // next is tested too. The last position is the text's end, where the size is expected.
        for (std::size_t from = 0; from <= c.text.size(); ++from) {
            INFO("from " << from);
            REQUIRE(finder.Next(from) == PlainNext(c.text, from));
        }
    }
}

TEST_CASE("the last break is found from the end, around the blocks")
{
    for (const std::size_t size : {0, 1, 10, 63, 64, 65, 127, 128, 129, 300}) {
        const std::string none = TextWithBreaksAt(size, {});
        REQUIRE(TBreakFinder::Last(none) == std::string_view::npos);
        // From offset 1 on there is a second break at 0, so a search that returns the first break
        // instead of the last fails.
        for (std::size_t at = 0; at < size; ++at) {
            INFO("size " << size << ", break at " << at);
            const std::vector<std::size_t> breaks
                = at > 0 ? std::vector<std::size_t>{0, at} : std::vector<std::size_t>{at};
            REQUIRE(TBreakFinder::Last(TextWithBreaksAt(size, breaks)) == at);
        }
    }
}

TEST_CASE("the finder skips ahead like the plain search")
{
    std::mt19937 random(64);
    for (int round = 0; round < 500; ++round) {
        std::string text(random() % 400, 'x');
        // Setting bit 0x10 keeps the other bytes from being CR or LF: 0x0d becomes 0x1d and 0x0a
        // becomes 0x1a. Breaks thus come only from the one-in-twenty branch, which leaves gaps of
        // varied length.
        for (char& c : text)
            c = random() % 20 == 0 ? "\r\n"[random() % 2] : char(random() % 256 | 0x10);
        TBreakFinder finder(text);
        // The step is 0 to 149: zero asks for the same position again, and more than 64 passes
        // over a whole block.
        for (std::size_t from = 0; from <= text.size(); from += random() % 150) {
            INFO("round " << round << ", from " << from);
            REQUIRE(finder.Next(from) == PlainNext(text, from));
        }
    }
}
