#pragma once
// The options and texts that the equivalence tests convert: every switch combination, texts
// that meet the passes' edges, random ones from fixed seeds, and texts whose lines meet the
// converter's 64-byte blocks, its 64 KiB regions and the end of a region's marked part.

#include "ConvertText.h"

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kelvo::test {

constexpr int switchCount = 9;
constexpr unsigned allSwitches = (1u << switchCount) - 1;

// Bit 0 pass 1, 1 pass 2, 2 pass 3, 3 pass 4, then pass 4's exclusions: 4 space, 5 digit,
// 6 symbol, 7 the joining space, 8 the start strings.
TConvertOptions OptionsFor(unsigned switches, std::pair<int, int> counts, const std::vector<TByteString>& prefixes);
std::string Describe(const TConvertOptions& options);

// Counts of passes 1 and 2; among them tab widths one more than a vector (16, 32 bytes),
// the least whose spaces one vector does not hold.
extern const std::pair<int, int> countPairs[8];
// No start string, a one-byte one, and a list of every kind (empty, one byte, a tab, longer).
extern const std::vector<TByteString> prefixLists[3];

std::vector<TByteString> TrickyTexts();
// Texts built from pieces that meet the passes' edges: spaces and tabs of several lengths,
// every kind of break, first bytes of each class, Hangul, and now and then a NUL.
std::vector<TByteString> RandomTexts(std::size_t count);
// Lines of every length around the 64-byte blocks and their doubles, tabs and breaks at the
// block edges, CR LF pairs split by a block edge.
TByteString BlockEdgeText(std::mt19937& random, std::size_t size);
// Runs of lines of a few bytes (blank ones of spaces and tabs, a letter, a digit, a start
// string) between longer lines: the converter moves the lines of such a run in narrower steps.
TByteString ShortLineText(std::mt19937& random, std::size_t size);
// A CR LF across a region's edge, a line longer than a region and one to the end without a break.
TByteString RegionEdgeText();
// A text without a NUL whose lines meet the block edges, the edge of a region, and the marked
// part's end in a line longer than that.
TByteString MarkEdgeText();

// What a mismatch shows.
std::string Mismatch(
    const TConvertOptions& options, std::string_view text, std::string_view got, std::string_view expected);

} // namespace kelvo::test
