#pragma once
// Writing bytes with their tabs as spaces (pass 2): the pieces between runs of tabs are moved
// in whole vectors, each run of tabs becomes its spaces at once. Used by the line loop on a
// line's tabs, and on its own on the other passes' output (ExpandTabs).

#include "Masks.h"

namespace kelvo::engine::KELVO_INSTRUCTION_SET {

// At least one vector, so that a short run takes no branch on its length.
inline char* WriteSpaces(char* out, std::size_t count)
{
    std::size_t i = 0;
    do
        TVector::Store(out + i, TVector::Splat(' '));
    while ((i += TVector::Width) < count);
    return out + count;
}

// Whole vector moves of Bytes bytes, whatever count is (at most that).
template <std::size_t Bytes>
char* CopyWhole(char* out, const char* from, std::size_t count)
{
    if constexpr (Bytes < TVector::Width)
        std::memcpy(out, from, Bytes);
    else
        for (std::size_t i = 0; i < Bytes; i += TVector::Width)
            TVector::Store(out + i, TVector::Load(from + i));
    return out + count;
}

// CopyWhole as a callable for WriteTabRuns.
template <std::size_t Bytes>
constexpr auto WholeMoves
    = [](char* out, const char* from, std::size_t count) { return CopyWhole<Bytes>(out, from, count); };

// CopyWhole, but where fewer than Bytes bytes are left before limit, count bytes exactly.
template <std::size_t Bytes>
char* CopyBefore(const char* limit, char* out, const char* from, std::size_t count)
{
    if (limit - from < static_cast<std::ptrdiff_t>(Bytes)) {
        std::memcpy(out, from, count);
        return out + count;
    }
    return CopyWhole<Bytes>(out, from, count);
}

// The tabs of Words blocks, a word per block. Passed by value: its words stay in registers.
template <std::size_t Words>
struct TTabWords {
    std::uint64_t of[Words];
};

// The bytes [base + done, base + end), at most Words blocks from base, with every run of tabs
// among them as tabWidth spaces a tab: tabs holds their bits from base on.
// copy(out, from, count) moves each piece between runs and returns its end.
template <std::size_t Words, class Copy>
[[gnu::always_inline]] inline char* WriteTabRuns(char* out, const char* base, std::size_t done, std::size_t end,
    const TTabWords<Words> tabs, std::size_t tabWidth, Copy copy)
{
    for (std::size_t word = 0; word < Words; ++word) {
        const std::size_t offset = word * BlockSize;
        for (std::uint64_t left = tabs.of[word]; left != 0; left &= ~LowBits(done - offset)) {
            const std::size_t tab = offset + LowestBit(left);
            const std::size_t run = TrailingOnes(left >> (tab - offset));
            out = copy(out, base + done, tab - done);
            out = WriteSpaces(out, run * tabWidth);
            done = tab + run;
        }
    }
    return copy(out, base + done, end - done);
}

// The tabs of a piece of a block as one run at most: where it starts and ends (the piece's end
// when there is none), found without a branch.
struct TTabRun {
    std::size_t start, end;
    bool single; // no tab lies after the run
};

// tabs: the piece's tabs, none at or after its end; endMark: the bits from the end on, or any
// mask whose lowest bit is the end.
inline TTabRun FirstTabRun(std::uint64_t tabs, std::uint64_t endMark)
{
    const std::uint64_t afterRun = tabs + (tabs & (0 - tabs)); // the run cleared, the bit after it set
    return {LowZeros(tabs | endMark), LowZeros(afterRun | endMark), (afterRun & tabs) == 0};
}

// The piece [base + from, base + end) with its one run of tabs: the bytes before it, its spaces
// (at most Bytes) and the bytes after it, each written with the moves of Bytes whatever their
// length.
template <std::size_t Bytes>
[[gnu::always_inline]] inline char* WriteOneTabRun(
    char* out, const char* base, std::size_t from, std::size_t end, TTabRun run, std::size_t tabWidth)
{
    out = CopyWhole<Bytes>(out, base + from, run.start - from);
    WriteSpaces(out, Bytes);
    out += (run.end - run.start) * tabWidth;
    return CopyWhole<Bytes>(out, base + run.end, end - run.end);
}

// Tabs in a block from which its lone tabs are looked at for narrower moves (ExpandBlockTabs).
constexpr int DenseTabs = 4;

// The here bytes of a block with its tabs (tabWidth at most a vector) a tab at a time, the
// spaces of each one vector: no tab is more than Gap bytes after the one before or the
// block's start.
template <std::size_t Gap>
[[gnu::always_inline]] inline char* ExpandLoneTabs(
    const char* bytes, std::size_t here, char* out, std::size_t tabWidth, std::uint64_t tabs)
{
    std::size_t done = 0;
    for (; tabs != 0; tabs &= tabs - 1) {
        const std::size_t tab = LowestBit(tabs);
        out = CopyWhole<Gap>(out, bytes + done, tab - done);
        TVector::Store(out, TVector::Splat(' '));
        out += tabWidth;
        done = tab + 1;
    }
    return CopyWhole<BlockSize>(out, bytes + done, here - done);
}

// The here bytes of a block (at most BlockSize) with its tabs as tabWidth spaces each; two
// blocks can be read from bytes.
[[gnu::always_inline]] inline char* ExpandBlockTabs(
    const char* bytes, std::size_t here, char* out, std::size_t tabWidth)
{
    TVector::V unused = TVector::Splat('x');
    const std::uint64_t past = ~LowBits(here);
    const std::uint64_t tabs = BlockTabs(bytes, unused) & ~past;
    // Most blocks hold one run of tabs at most: written without a branch on whether or where.
    const TTabRun run = FirstTabRun(tabs, past);
    if (run.single && (run.end - run.start) * tabWidth <= BlockSize)
        return WriteOneTabRun<BlockSize>(out, bytes, 0, here, run, tabWidth);
    const int tabCount = __builtin_popcountll(tabs), runCount = __builtin_popcountll(tabs & ~(tabs << 1));
    if (tabWidth <= TVector::Width && 2 * runCount > tabCount) {
        // Lone tabs mostly; in blocks of many, a few bytes apart. A block of a few tabs takes
        // the wider moves without the test, which would follow no pattern there.
        const std::uint64_t beforeLastTab = LowBitsBelow64(63 - static_cast<std::size_t>(__builtin_clzll(tabs)));
        if (tabCount >= DenseTabs && RunStarts(~tabs & beforeLastTab, TVector::Width + 1) == 0)
            return ExpandLoneTabs<TVector::Width>(bytes, here, out, tabWidth, tabs);
        return ExpandLoneTabs<BlockSize>(bytes, here, out, tabWidth, tabs);
    }
    return WriteTabRuns(out, bytes, 0, here, TTabWords<1>{{tabs}}, tabWidth, WholeMoves<BlockSize>);
}

// Pass 2 on its own, on a region's output that the other passes made: every tab of [begin,
// begin + size) becomes tabWidth spaces. out has room for the result and RegionOutputSlack
// more. The last two blocks are read from a copy, so that no move reads past the bytes.
inline char* ExpandTabs(const char* begin, std::size_t size, char* out, std::size_t tabWidth)
{
    std::size_t at = 0;
    for (; size - at > 2 * BlockSize; at += BlockSize)
        out = ExpandBlockTabs(begin + at, BlockSize, out, tabWidth);
    char last[3 * BlockSize];
    std::memset(last, 'x', sizeof last);
    std::memcpy(last, begin + at, size - at);
    for (std::size_t in = 0; at + in < size; in += BlockSize)
        out = ExpandBlockTabs(last + in, size - at - in < BlockSize ? size - at - in : BlockSize, out, tabWidth);
    return out;
}

} // namespace kelvo::engine::KELVO_INSTRUCTION_SET
