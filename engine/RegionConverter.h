#pragma once
// The four passes over a region of whole lines, fused and written straight to the output, in
// two steps. First every block of 64 bytes becomes bit masks with a few vector compares: line
// ends, line break ends, tabs, spaces, blank bytes (MarkRegion). Then the lines are taken from
// the line-end masks one after the other (ConvertMarkedRegion): where a line ends follows from
// the masks alone, not from the work on the line before, so the processor can overlap lines;
// the leading spaces, the blank test and the tabs are bit operations on the masks from the
// line's start, and a line without tabs is copied with whole-vector moves. Pass 4's
// accumulator is the tail of the output: a break line is preceded by CR LF, a joined line by
// nothing or a space; pass 2 changes neither blankness nor line breaks, so blankness is tested
// on the line as it stands. Pass 2 may also run apart, on what the others wrote (ExpandTabs).
//
// Included only by RegionConverterBaseline.cpp and RegionConverterAvx2.cpp, each compiled for
// its instruction set. Everything here has internal linkage and uses only builtins, vector
// intrinsics and the C library, so no inline library code built for AVX2 can be picked by
// the linker for the baseline.

#include "LineRules.h"

#include <cstring>

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo::engine {
namespace {

constexpr std::size_t blockSize = 64;
constexpr std::size_t denseLine = 16; // lines shorter than this, where most are, are moved 16 bytes at a time

#if defined(__AVX2__)
struct TVector {
    using V = __m256i;
    static constexpr std::size_t width = 32;
    static V Load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static void Store(char* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static V Splat(char c) { return _mm256_set1_epi8(c); }
    static V Equal(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V AtMost(V a, V b) { return _mm256_cmpeq_epi8(_mm256_max_epu8(a, b), b); } // unsigned a <= b
    static V Min(V a, V b) { return _mm256_min_epu8(a, b); } // unsigned, byte by byte
    static std::uint64_t Bits(V v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }
};
#elif defined(__SSE2__)
struct TVector {
    using V = __m128i;
    static constexpr std::size_t width = 16;
    static V Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static void Store(char* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    static V Splat(char c) { return _mm_set1_epi8(c); }
    static V Equal(V a, V b) { return _mm_cmpeq_epi8(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V AtMost(V a, V b) { return _mm_cmpeq_epi8(_mm_max_epu8(a, b), b); }
    static V Min(V a, V b) { return _mm_min_epu8(a, b); }
    static std::uint64_t Bits(V v) { return static_cast<std::uint16_t>(_mm_movemask_epi8(v)); }
};
#else
// One byte at a time where there is no vector unit: the same operations, on bytes.
struct TVector {
    using V = unsigned char;
    static constexpr std::size_t width = 1;
    static V Load(const char* p) { return static_cast<V>(*p); }
    static void Store(char* p, V v) { *p = static_cast<char>(v); }
    static V Splat(char c) { return static_cast<V>(c); }
    static V Equal(V a, V b) { return a == b ? 0xff : 0; }
    static V Or(V a, V b) { return static_cast<V>(a | b); }
    static V AtMost(V a, V b) { return a <= b ? 0xff : 0; }
    static V Min(V a, V b) { return a < b ? a : b; }
    static std::uint64_t Bits(V v) { return v & 1u; }
};
#endif

// How far ahead the bytes to be marked and the output to be written are asked into the cache:
// the processor's own prefetching stops at page ends, and both pass through it once.
constexpr std::size_t markAhead = 2048;
constexpr std::size_t writeAhead = 4096;

// Asks for the cache line distance bytes from at (for writing or for reading). Only a hint,
// which never faults: the address may lie past the bytes, so it is not made as a pointer.
template <bool ForWriting>
void Prefetch(const char* at, std::size_t distance)
{
    const auto address = reinterpret_cast<std::uintptr_t>(at) + distance;
    __builtin_prefetch(reinterpret_cast<const void*>(address), ForWriting ? 1 : 0);
}

std::uint64_t LowBits(std::size_t count)
{
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

std::size_t LowestBit(std::uint64_t mask) // mask != 0
{
    return static_cast<std::size_t>(__builtin_ctzll(mask));
}

std::uint64_t LowBitsBelow64(std::size_t count) // count < 64
{
    return (std::uint64_t{1} << count) - 1;
}

std::size_t LowZeros(std::uint64_t mask) // 64 for 0, without a branch
{
#if defined(__BMI__)
    return static_cast<std::size_t>(_tzcnt_u64(mask));
#else
    return static_cast<std::size_t>(__builtin_popcountll((mask & (0 - mask)) - 1));
#endif
}

// Bit i: bits i to i + count - 1 of the mask (count < 64) are all set.
std::uint64_t RunStarts(std::uint64_t mask, std::size_t count)
{
    std::uint64_t starts = mask;
    std::size_t covered = 1;
    for (; 2 * covered <= count; covered *= 2)
        starts &= starts >> covered;
    return covered < count ? starts & starts >> (count - covered) : starts;
}

std::size_t TrailingOnes(std::uint64_t mask)
{
    return ~mask == 0 ? 64 : LowestBit(~mask);
}

enum TMaskKind : std::size_t {
    // A line may end here: CR or LF (the LF of a CR LF too: the next line starts after it, and
    // a line's end is looked for from its start), or the region's end after an open line.
    lineEnds,
    // The last byte of a line break (LF, or a CR not followed by an LF), or the region's end
    // after an open line.
    breakEnds,
    tabBytes,
    spaceBytes,
    blankBytes, // 0x00..0x20
    maskKinds
};

// The region's masks, bit i of word kind of block k for byte 64 k + i (the scratch), the words
// of a block side by side, so that the windows of a line come from one or two cache lines.
// Only the first regionMarkedBytes are marked: a region that long is one long line, whose
// further bytes are looked at where the work on that line reaches them (TRegionLines::Bits),
// so that its masks do not grow with it.
struct TMasks {
    explicit TMasks(std::uint64_t* scratch, std::size_t size)
        : marked(size < regionMarkedBytes ? size : regionMarkedBytes), blocks(marked / blockSize + 3), words(scratch)
    {
    }

    std::uint64_t* Of(std::size_t block) const { return words + block * maskKinds; }

    std::size_t marked;
    std::size_t blocks; // the marked ones, and two of zeros so that the bits from any position to a block past the end can be read
    std::uint64_t* words;
};

// Bit i: byte i of [at, at + 64) is of the kind; next is the byte after them.
struct TBlockBits {
    std::uint64_t crs, lfs, of[maskKinds];
};

// lowest becomes the least of itself and the block's bytes, byte by byte: a NUL makes a zero.
[[gnu::always_inline]] inline TBlockBits ScanBlock(const char* bytes, TVector::V& lowest)
{
    using V = TVector;
    TBlockBits bits{};
    for (std::size_t i = 0; i < blockSize; i += V::width) {
        const V::V v = V::Load(bytes + i);
        lowest = V::Min(lowest, v);
        bits.crs |= V::Bits(V::Equal(v, V::Splat('\r'))) << i;
        bits.lfs |= V::Bits(V::Equal(v, V::Splat('\n'))) << i;
        bits.of[tabBytes] |= V::Bits(V::Equal(v, V::Splat('\t'))) << i;
        bits.of[spaceBytes] |= V::Bits(V::Equal(v, V::Splat(' '))) << i;
        bits.of[blankBytes] |= V::Bits(V::AtMost(v, V::Splat(' '))) << i;
    }
    bits.of[lineEnds] = bits.crs | bits.lfs;
    return bits;
}

[[gnu::always_inline]] inline TBlockBits ScanBlock(const char* bytes)
{
    TVector::V lowest = TVector::Splat('x');
    return ScanBlock(bytes, lowest);
}

std::uint64_t BreakEnds(std::uint64_t crs, std::uint64_t lfs, bool nextIsLf)
{
    return lfs | (crs & ~(lfs >> 1 | std::uint64_t{nextIsLf} << 63));
}

// Whether lowest, the least of some bytes (ScanBlock), comes from a NUL.
bool HoldsNul(TVector::V lowest)
{
    return TVector::Bits(TVector::Equal(lowest, TVector::Splat('\0'))) != 0;
}

// Bit i: byte i of the block is a tab; lowest as ScanBlock leaves it.
[[gnu::always_inline]] inline std::uint64_t BlockTabs(const char* bytes, TVector::V& lowest)
{
    using V = TVector;
    std::uint64_t tabs = 0;
    for (std::size_t i = 0; i < blockSize; i += V::width) {
        const V::V v = V::Load(bytes + i);
        lowest = V::Min(lowest, v);
        tabs |= V::Bits(V::Equal(v, V::Splat('\t'))) << i;
    }
    return tabs;
}

// The tabs of [from, to), and lowest as ScanBlock leaves it: a block at a time, the rest byte
// by byte.
std::size_t CountTabs(const char* from, const char* to, TVector::V& lowest)
{
    std::size_t count = 0;
    for (; to - from >= static_cast<std::ptrdiff_t>(blockSize); from += blockSize)
        count += static_cast<std::size_t>(__builtin_popcountll(BlockTabs(from, lowest)));
    for (; from < to; ++from) {
        count += *from == '\t';
        lowest = TVector::Min(lowest, TVector::Splat(*from));
    }
    return count;
}

// At least one vector, so that a short run takes no branch on its length.
char* WriteSpaces(char* out, std::size_t count)
{
    std::size_t i = 0;
    do
        TVector::Store(out + i, TVector::Splat(' '));
    while ((i += TVector::width) < count);
    return out + count;
}

// Whole vector moves of Bytes bytes, whatever count is (at most that).
template <std::size_t Bytes>
char* CopyWhole(char* out, const char* from, std::size_t count)
{
    if constexpr (Bytes < TVector::width)
        std::memcpy(out, from, Bytes);
    else
        for (std::size_t i = 0; i < Bytes; i += TVector::width)
            TVector::Store(out + i, TVector::Load(from + i));
    return out + count;
}

// Tabs in a block from which its lone tabs are looked at for narrower moves (ExpandBlockTabs).
constexpr int denseTabs = 4;

// The here bytes of a block with its tabs (tabWidth at most a vector) a tab at a time, the
// spaces of each one vector: no tab is more than Gap bytes after the one before or the
// block's start.
template <std::size_t Gap>
[[gnu::always_inline]] inline char* ExpandLoneTabs(const char* bytes, std::size_t here, char* out, std::size_t tabWidth,
                                                   std::uint64_t tabs)
{
    std::size_t done = 0;
    for (; tabs != 0; tabs &= tabs - 1) {
        const std::size_t tab = LowestBit(tabs);
        out = CopyWhole<Gap>(out, bytes + done, tab - done);
        TVector::Store(out, TVector::Splat(' '));
        out += tabWidth;
        done = tab + 1;
    }
    return CopyWhole<blockSize>(out, bytes + done, here - done);
}

// The here bytes of a block (at most blockSize) with its tabs as tabWidth spaces each; two
// blocks can be read from bytes.
[[gnu::always_inline]] inline char* ExpandBlockTabs(const char* bytes, std::size_t here, char* out, std::size_t tabWidth)
{
    TVector::V unused = TVector::Splat('x');
    const std::uint64_t past = ~LowBits(here);
    std::uint64_t tabs = BlockTabs(bytes, unused) & ~past;
    // Most blocks hold one run of tabs at most: written without a branch on whether or where.
    const std::uint64_t afterRun = tabs + (tabs & (0 - tabs)); // the run cleared, the bit after it set
    const std::size_t runStart = LowZeros(tabs | past), runEnd = LowZeros(afterRun | past);
    if ((afterRun & tabs) == 0 && (runEnd - runStart) * tabWidth <= blockSize) {
        out = CopyWhole<blockSize>(out, bytes, runStart);
        WriteSpaces(out, blockSize);
        out += (runEnd - runStart) * tabWidth;
        return CopyWhole<blockSize>(out, bytes + runEnd, here - runEnd);
    }
    const int tabCount = __builtin_popcountll(tabs), runCount = __builtin_popcountll(tabs & ~(tabs << 1));
    if (tabWidth <= TVector::width && 2 * runCount > tabCount) {
        // Lone tabs mostly; in blocks of many, a few bytes apart. A block of a few tabs takes
        // the wider moves without the test, which would follow no pattern there.
        const std::uint64_t beforeLastTab = LowBitsBelow64(63 - static_cast<std::size_t>(__builtin_clzll(tabs)));
        if (tabCount >= denseTabs && RunStarts(~tabs & beforeLastTab, TVector::width + 1) == 0)
            return ExpandLoneTabs<TVector::width>(bytes, here, out, tabWidth, tabs);
        return ExpandLoneTabs<blockSize>(bytes, here, out, tabWidth, tabs);
    }
    std::size_t done = 0;
    for (; tabs != 0; tabs &= ~LowBits(done)) {
        const std::size_t tab = LowestBit(tabs);
        const std::size_t run = TrailingOnes(tabs >> tab);
        out = CopyWhole<blockSize>(out, bytes + done, tab - done);
        out = WriteSpaces(out, run * tabWidth);
        done = tab + run;
    }
    return CopyWhole<blockSize>(out, bytes + done, here - done);
}

// Pass 2 on its own, on a region's output that the other passes made: every tab of [begin,
// begin + size) becomes tabWidth spaces. out has room for the result and regionOutputSlack
// more. The last two blocks are read from a copy, so that no move reads past the bytes.
char* ExpandTabs(const char* begin, std::size_t size, char* out, std::size_t tabWidth)
{
    std::size_t at = 0;
    for (; size - at > 2 * blockSize; at += blockSize)
        out = ExpandBlockTabs(begin + at, blockSize, out, tabWidth);
    char last[3 * blockSize];
    std::memset(last, 'x', sizeof last);
    std::memcpy(last, begin + at, size - at);
    for (std::size_t in = 0; at + in < size; in += blockSize)
        out = ExpandBlockTabs(last + in, size - at - in < blockSize ? size - at - in : blockSize, out, tabWidth);
    return out;
}

bool EndsOpen(const char* begin, std::size_t size) // the last line has no break
{
    return size == 0 || (begin[size - 1] != '\r' && begin[size - 1] != '\n');
}

// 64 bits of a mask from position at on.
std::uint64_t BitsFrom(const TMasks& masks, TMaskKind kind, std::size_t at)
{
    const std::uint64_t* near = masks.Of(at / blockSize);
    const std::size_t bit = at % blockSize;
    return near[kind] >> bit | (near[maskKinds + kind] << 1) << (63 - bit);
}

// The masks of the region's marked part, the number of tabs in the whole region and its first
// NUL, looked for in the same reads. The region's last block is read from a copy, filled up
// with a byte that is none of the marked ones.
TRegionMarks MarkRegion(const char* begin, std::size_t size, std::uint64_t* scratch)
{
    const TMasks masks(scratch, size);
    const std::size_t blocks = masks.marked == size ? size / blockSize + 1 : masks.marked / blockSize;
    std::size_t tabCount = 0;
    TVector::V lowest = TVector::Splat('x');
    for (std::size_t k = 0; k < blocks; ++k) {
        const char* bytes = begin + blockSize * k;
        char last[blockSize];
        if (size - blockSize * k < blockSize) {
            std::memset(last, 'x', blockSize);
            std::memcpy(last, bytes, size - blockSize * k);
            bytes = last;
        }
        Prefetch<false>(bytes, markAhead);
        const TBlockBits bits = ScanBlock(bytes, lowest);
        const std::size_t next = blockSize * (k + 1);
        std::uint64_t* words = masks.Of(k);
        for (std::size_t kind = 0; kind < maskKinds; ++kind)
            words[kind] = bits.of[kind];
        words[breakEnds] = BreakEnds(bits.crs, bits.lfs, next < size && begin[next] == '\n');
        tabCount += static_cast<std::size_t>(__builtin_popcountll(bits.of[tabBytes]));
    }
    for (std::size_t k = blocks; k < masks.blocks; ++k)
        for (std::size_t kind = 0; kind < maskKinds; ++kind)
            masks.Of(k)[kind] = 0;
    if (masks.marked == size && EndsOpen(begin, size)) {
        masks.Of(size / blockSize)[lineEnds] |= std::uint64_t{1} << (size % blockSize);
        masks.Of(size / blockSize)[breakEnds] |= std::uint64_t{1} << (size % blockSize);
    }
    tabCount += CountTabs(begin + blocks * blockSize, begin + size, lowest); // beyond the marked part
    if (!HoldsNul(lowest))
        return {tabCount, size};
    return {tabCount, static_cast<std::size_t>(static_cast<const char*>(std::memchr(begin, '\0', size)) - begin)};
}

// A line of the region, without its break, as the passes so far leave it.
struct TLine {
    std::size_t start;
    std::size_t size;
};

// Where the conversion of a region has come: the next line's start, the output's end, and
// whether pass 3 has a run of blank lines open. Passed and returned by value: the compiler
// must assume that a store through the output may change whatever it knows the address of,
// and would keep these in memory.
struct TProgress {
    std::size_t start;
    char* out;
    bool blankRunOpen;
};

// The tabs of a line of up to two blocks, a word per block.
struct TTabMasks {
    std::uint64_t of[2];
};

// The passes a conversion runs.
enum TPass : unsigned { dropsLeadingSpaces = 1, expandsTabs = 2, collapsesBlankLines = 4, joinsLines = 8, passKinds = 16 };

unsigned PassesOf(const TLineRules& rules)
{
    return (rules.leadingSpaces != 0 ? unsigned{dropsLeadingSpaces} : 0) | (rules.tabWidth != 0 ? unsigned{expandsTabs} : 0)
           | (rules.collapseBlankLines ? unsigned{collapsesBlankLines} : 0) | (rules.joinLines ? unsigned{joinsLines} : 0);
}

// The switches of the passes, copied out of the rules for the loop. Passes are the passes
// where they are known when the loop is compiled (a loop for each combination, so that each
// leaves out the work of the passes that are off), or -1: read from the rules (for a long
// line's region and for start strings of two bytes or more).
template <int Passes>
struct TSwitches {
    explicit TSwitches(const TLineRules& rules)
        : passes(PassesOf(rules)), leadingSpaces(rules.leadingSpaces), tabWidth(rules.tabWidth),
          joinSpace(rules.joinAddSpace), hasPrefixes(rules.prefixCount != 0)
    {
    }

    bool Has(TPass pass) const { return ((Passes < 0 ? passes : static_cast<unsigned>(Passes)) & pass) != 0; }
    // Start strings of two bytes or more go to the loop that reads the passes from the rules.
    bool HasPrefixes() const { return Passes < 0 && hasPrefixes; }

    unsigned passes;
    std::size_t leadingSpaces, tabWidth, joinSpace;
    bool hasPrefixes;
};

// Marked is whether the whole region is marked (every region but one long line): then the
// masks are read without asking whether they reach.
template <bool Marked, int Passes>
class TRegionLines {
    using TSwitches = kelvo::engine::TSwitches<Passes>;

public:
    TRegionLines(const char* begin, std::size_t size, std::uint64_t* scratch, const TLineRules& rules)
        : text_(begin), end_(begin + size), size_(size), masks_(scratch, size),
          markedUpTo_(masks_.marked == size ? ~std::size_t{0} : masks_.marked - 2 * blockSize), rules_(rules),
          tabWidth_(rules.tabWidth)
    {
    }

    // Everything the loop uses is held in locals: the compiler must assume that a store
    // through the output may change any member, and would load them again after each store.
    char* Convert(char* out, TLineState& state) const
    {
        const TSwitches on{rules_};
        const TRegionLines lines = *this;
        // Up to here a line's windows and copies stay inside the region and its masks.
        const std::size_t fastEnd = size_ > 4 * blockSize ? size_ - 4 * blockSize : 0;
        const std::size_t windowsUpTo = Marked || fastEnd < markedUpTo_ - blockSize ? fastEnd : markedUpTo_ - blockSize;
        const bool fast = rules_.leadingSpaces < blockSize; // pass 1 tested on one window
        TProgress at{0, out, state.blankRunOpen};
        while (at.start < size_) {
            if (on.Has(collapsesBlankLines) && at.blankRunOpen) {
                at.start = lines.NextLineNotBlank(at.start);
                if (at.start == size_)
                    break;
            }
            if (fast && at.start < windowsUpTo) {
                const TWindow window = lines.WindowAt(at.start);
                Prefetch<true>(at.out, writeAhead);
                if (window.breakEnds != 0) {
                    at = BeginsWithShortLines(window.breakEnds) ? lines.template ConvertWindowLines<true>(window, at, on)
                                                                : lines.template ConvertWindowLines<false>(window, at, on);
                    continue;
                }
                const TWindow second = lines.WindowAt(at.start + blockSize);
                if (second.breakEnds != 0) {
                    at = lines.ConvertTwoWindowLine(window, second, at, on);
                    continue;
                }
            }
            at = lines.ConvertLine(at, on);
        }
        state.blankRunOpen = at.blankRunOpen;
        return at.out;
    }

private:
    // The masks of the 64 bytes from a position on, bit i for the byte i after it.
    struct TWindow {
        std::uint64_t lineEnds, breakEnds, tabs, spaces, blanks;
    };

    TWindow WindowAt(std::size_t at) const // inside the marked part
    {
        const std::uint64_t* near = masks_.Of(at / blockSize);
        const std::size_t bit = at % blockSize;
        const auto from = [near, bit](TMaskKind kind) {
            return near[kind] >> bit | (near[maskKinds + kind] << 1) << (63 - bit);
        };
        return {from(lineEnds), from(breakEnds), from(tabBytes), from(spaceBytes), from(blankBytes)};
    }

    // Whether the window begins with lines of a few bytes each (runs of blank lines): three
    // break ends in its first denseLine bytes.
    static bool BeginsWithShortLines(std::uint64_t breakEnds)
    {
        std::uint64_t ends = breakEnds & LowBitsBelow64(denseLine);
        ends &= ends - 1;
        ends &= ends - 1;
        return ends != 0;
    }

    // Pass 1 on a line of size bytes whose spaces are the mask's low bits: the bytes it drops,
    // without a branch (whether a line drops its spaces follows no pattern).
    static std::size_t LeadingDrop(std::uint64_t spaces, std::size_t size, const TSwitches& on)
    {
        if (!on.Has(dropsLeadingSpaces))
            return 0;
        const std::uint64_t all = LowBits(on.leadingSpaces);
        const bool drops = (size >= on.leadingSpaces) & ((spaces & all) == all);
        return on.leadingSpaces & (std::size_t{0} - drops);
    }

    // The lines that end in the window from start, one after the other by its break ends:
    // returns the progress after them. Nothing here waits on the line before but the output's
    // end and pass 3's run. ShortLines: most lines are shorter than denseLine.
    template <bool ShortLines>
    [[gnu::always_inline]] TProgress ConvertWindowLines(const TWindow window, TProgress at, const TSwitches on) const
    {
        const char* base = text_ + at.start;
        const std::uint64_t dropStarts = on.Has(dropsLeadingSpaces) ? RunStarts(window.spaces, on.leadingSpaces) : 0;
        const std::uint64_t afterPairedCr = (window.lineEnds & ~window.breakEnds) << 1; // an LF of a CR LF
        std::size_t lineStart = 0;
        for (std::uint64_t ends = window.breakEnds; ends != 0; ends &= ends - 1) {
            const std::size_t breakEnd = LowestBit(ends);
            const std::size_t lineEnd = breakEnd - (afterPairedCr >> breakEnd & 1);
            const std::size_t size = lineEnd - lineStart;
            // The spaces of a run that starts the line lie within it: spaces are no breaks.
            const std::size_t drop = on.leadingSpaces & (std::size_t{0} - (dropStarts >> lineStart & 1));
            const bool blank = (~window.blanks >> lineStart & LowBitsBelow64(size)) == 0;
            const std::uint64_t tabs = !on.Has(expandsTabs) ? 0 : window.tabs & (LowBitsBelow64(lineEnd) ^ LowBitsBelow64(lineStart));
            const bool runGoesOn = on.Has(collapsesBlankLines) & blank & at.blankRunOpen;
            // Where lines are that short, most are: a narrower move for each.
            if (ShortLines && size < denseLine)
                at = EmitLine<denseLine>(at, base, lineStart + drop, lineEnd, blank, {{tabs, 0}}, on);
            else
                at = EmitLine<blockSize>(at, base, lineStart + drop, lineEnd, blank, {{tabs, 0}}, on);
            lineStart = breakEnd + 1;
            if (runGoesOn)
                break; // the rest of a run of blank lines is skipped at once
        }
        at.start += lineStart;
        return at;
    }

    // A line from start whose break ends in the second window: returns the progress after it.
    [[gnu::always_inline]] TProgress ConvertTwoWindowLine(const TWindow first, const TWindow second, TProgress at,
                                                          const TSwitches on) const
    {
        const std::size_t breakEnd = blockSize + LowestBit(second.breakEnds);
        // A line end in the first window is a CR whose LF opens the second.
        const std::size_t size = first.lineEnds != 0 ? blockSize - 1 : blockSize + LowestBit(second.lineEnds);
        const std::size_t drop = LeadingDrop(first.spaces, size, on);
        const std::uint64_t inFirst = LowBits(size), inSecond = LowBits(size > blockSize ? size - blockSize : 0);
        const bool blank = ((~first.blanks & inFirst) | (~second.blanks & inSecond)) == 0;
        const std::uint64_t noTabs = !on.Has(expandsTabs) ? 0 : ~std::uint64_t{0};
        const std::size_t next = at.start + breakEnd + 1;
        at = EmitLine<2 * blockSize>(at, text_ + at.start, drop, size, blank,
                         {{first.tabs & inFirst & noTabs, second.tabs & inSecond & noTabs}}, on);
        at.start = next;
        return at;
    }

    // Passes 3 and 4 and the writing of the line [base + from, base + end), shorter than Bytes
    // (16, a block or two), whose tests on the masks are done: tabs are its tabs from base on.
    // Its bytes are written in any case and the output's end is moved back when pass 3 drops it.
    template <std::size_t Bytes>
    [[gnu::always_inline]] TProgress EmitLine(TProgress at, const char* base, std::size_t from, std::size_t end,
                                              bool blank, const TTabMasks tabs, const TSwitches on) const
    {
        static constexpr char separators[2][2] = {{' ', ' '}, {'\r', '\n'}};
        const TLine line{static_cast<std::size_t>(base - text_) + from, end - from};
        bool breaks = blank | rules_.breaksOnFirstByte[static_cast<unsigned char>(base[from])];
        if (on.HasPrefixes() && !breaks)
            breaks = StartsWithAny(line);
        const bool dropped = on.Has(collapsesBlankLines) & blank & at.blankRunOpen;
        at.blankRunOpen = on.Has(collapsesBlankLines) & blank;
        char* written = at.out;
        if (on.Has(joinsLines)) {
            // By arithmetic: whether a line breaks follows no pattern.
            const std::size_t breakMask = std::size_t{0} - breaks;
            std::memcpy(written, separators[breaks], 2);
            written += (2 & breakMask) | (on.joinSpace & ~breakMask);
        }
        if (!on.Has(expandsTabs))
            written = CopyWhole<Bytes>(written, base + from, end - from);
        else if (Bytes <= blockSize && OneShortTabRun<Bytes>(tabs.of[0], end))
            written = WriteOneTabRun<Bytes>(written, base, from, end, tabs.of[0]);
        else
            written = WriteTabbed<(Bytes > blockSize ? 2 : 1)>(written, base, from, end, tabs);
        if (!on.Has(joinsLines)) {
            std::memcpy(written, "\r\n", 2);
            written += 2;
        }
        at.out = dropped ? at.out : written;
        return at;
    }

    // The tabs of a line inside one window (their bits from its start on, none from end on)
    // form one run at most, and its spaces fit in Bytes: most lines with tabs have one run,
    // at their start.
    template <std::size_t Bytes>
    bool OneShortTabRun(std::uint64_t tabs, std::size_t end) const
    {
        const std::uint64_t afterRun = tabs + (tabs & (0 - tabs)); // the run cleared, the bit after it set
        const std::uint64_t endBit = std::uint64_t{1} << end;
        const std::size_t run = LowestBit(afterRun | endBit) - LowestBit(tabs | endBit);
        return ((afterRun & tabs) == 0) & (run * tabWidth_ <= Bytes);
    }

    // Such a line without a branch on its tabs: the bytes before the run, the run's spaces and
    // the bytes after it, each written with moves of Bytes, whatever their length.
    template <std::size_t Bytes>
    char* WriteOneTabRun(char* out, const char* base, std::size_t from, std::size_t end, std::uint64_t tabs) const
    {
        const std::uint64_t endBit = std::uint64_t{1} << end;
        const std::size_t runStart = LowestBit(tabs | endBit), runEnd = LowestBit((tabs + (tabs & (0 - tabs))) | endBit);
        out = CopyWhole<Bytes>(out, base + from, runStart - from);
        FillSpaces<Bytes>(out);
        out += (runEnd - runStart) * tabWidth_;
        return CopyWhole<Bytes>(out, base + runEnd, end - runEnd);
    }

    // One line of any length from start, its windows read where they reach: returns where the
    // next begins.
    TProgress ConvertLine(TProgress at, const TSwitches on) const
    {
        static constexpr char separators[2][2] = {{' ', ' '}, {'\r', '\n'}};
        TLine line{at.start, LineEnd(at.start) - at.start};
        at.start = NextBit(breakEnds, at.start) + 1; // found from start too, not from end: no wait on it
        char* out = at.out;
        if (on.Has(dropsLeadingSpaces))
            DropLeadingSpaces(line);
        const bool blank = (on.Has(collapsesBlankLines) || on.Has(joinsLines)) && IsBlank(line);
        if (on.Has(collapsesBlankLines)) {
            const bool dropped = blank && at.blankRunOpen;
            at.blankRunOpen = blank;
            if (dropped)
                return at;
        }
        if (on.Has(joinsLines)) {
            const bool breaks = blank || Breaks(line);
            std::memcpy(out, separators[breaks], 2);
            out += breaks ? 2 : on.joinSpace;
        }
        out = WriteLine(out, line);
        if (!on.Has(joinsLines)) {
            std::memcpy(out, "\r\n", 2);
            out += 2;
        }
        at.out = out;
        return at;
    }

    // 64 bits of a mask from position at on: from the marked part, or looked at now.
    std::uint64_t Bits(TMaskKind kind, std::size_t at) const
    {
        if (Marked || at <= markedUpTo_)
            return BitsFrom(masks_, kind, at);
        return ScanFrom(at).of[kind];
    }

    // The masks of [at, at + 64) read from the text, as MarkRegion would have made them. Out of
    // line: the lines of nearly every region never need it.
    [[gnu::noinline]] TBlockBits ScanFrom(std::size_t at) const
    {
        const std::size_t left = at < size_ ? size_ - at : 0;
        if (left > blockSize) {
            TBlockBits bits = ScanBlock(text_ + at);
            bits.of[breakEnds] = BreakEnds(bits.crs, bits.lfs, text_[at + blockSize] == '\n');
            return bits;
        }
        char copy[blockSize];
        std::memset(copy, 'x', blockSize);
        std::memcpy(copy, text_ + at, left);
        TBlockBits bits = ScanBlock(copy);
        bits.of[breakEnds] = BreakEnds(bits.crs, bits.lfs, false);
        if (at <= size_ && left < blockSize && EndsOpen(text_, size_)) {
            bits.of[lineEnds] |= std::uint64_t{1} << left;
            bits.of[breakEnds] |= std::uint64_t{1} << left;
        }
        return bits;
    }

    // The first bit of the mask at or after from; the two blocks from there decide it without
    // a branch for nearly every line.
    std::size_t NextBit(TMaskKind kind, std::size_t from) const
    {
        const std::uint64_t near = Bits(kind, from);
        const std::uint64_t further = Bits(kind, from + blockSize);
        if ((near | further) != 0)
            return from + (near != 0 ? LowestBit(near) : blockSize + LowestBit(further));
        std::size_t at = from + 2 * blockSize;
        while (Bits(kind, at) == 0)
            at += blockSize;
        return at + LowestBit(Bits(kind, at));
    }

    std::size_t LineEnd(std::size_t start) const { return NextBit(lineEnds, start); }

    // Where the first line from start on that holds a byte above 0x20 begins (the region's end
    // when none does): while pass 3 has a run of blank lines open, every line before it is
    // dropped unseen. Pass 1 changes no line's blankness: it takes spaces only. Beyond the
    // marked part, start: the lines there are taken one by one.
    std::size_t NextLineNotBlank(std::size_t start) const
    {
        std::size_t found = start;
        std::uint64_t bits = 0;
        for (; (Marked || found <= markedUpTo_) && (bits = ~BitsFrom(masks_, blankBytes, found)) == 0; found += blockSize) {
        }
        if (!Marked && found > markedUpTo_)
            return start;
        found += LowestBit(bits);
        if (found >= size_)
            return size_;
        // After the last break before it: start is after a break too, or the region's start.
        for (std::size_t word = found / blockSize + 1; word-- > start / blockSize;) {
            const std::uint64_t breaks = masks_.Of(word)[lineEnds] & LowBits(found - blockSize * word);
            if (breaks != 0)
                return blockSize * word + 63 - static_cast<std::size_t>(__builtin_clzll(breaks)) + 1;
        }
        return start;
    }

    // Pass 1: exactly count leading spaces come off, once, when all of them are there.
    void DropLeadingSpaces(TLine& line) const
    {
        const std::size_t count = rules_.leadingSpaces;
        bool all = line.size >= count;
        if (count < 64)
            all = all && (Bits(spaceBytes, line.start) & LowBits(count)) == LowBits(count);
        else
            for (std::size_t i = 0; all && i < count; ++i)
                all = text_[line.start + i] == ' ';
        const std::size_t drop = all ? count : 0;
        line.start += drop;
        line.size -= drop;
    }

    bool IsBlank(const TLine& line) const
    {
        for (std::size_t at = 0; at < line.size; at += blockSize)
            if ((~Bits(blankBytes, line.start + at) & LowBits(line.size - at)) != 0)
                return false;
        return true;
    }

    // The start string against the line as pass 2 leaves it, every tab standing for its spaces.
    bool StartsWithExpanded(const TLine& line, const TPrefixBytes& prefix) const
    {
        const char* text = text_ + line.start;
        std::size_t matched = 0;
        for (std::size_t i = 0; i < line.size && matched < prefix.size; ++i) {
            if (text[i] != '\t') {
                if (prefix.data[matched] != text[i])
                    return false;
                ++matched;
                continue;
            }
            const std::size_t left = prefix.size - matched;
            const std::size_t underTab = tabWidth_ < left ? tabWidth_ : left;
            for (std::size_t k = 0; k < underTab; ++k)
                if (prefix.data[matched + k] != ' ')
                    return false;
            matched += underTab;
        }
        return matched == prefix.size;
    }

    bool StartsWith(const TLine& line, const TPrefixBytes& prefix) const
    {
        const std::size_t head = prefix.size < line.size ? prefix.size : line.size;
        const bool untouchedByTabs =
            tabWidth_ == 0 || (head <= 64 && (Bits(tabBytes, line.start) & LowBits(head)) == 0);
        if (untouchedByTabs)
            return line.size >= prefix.size && std::memcmp(text_ + line.start, prefix.data, prefix.size) == 0;
        return StartsWithExpanded(line, prefix);
    }

    bool StartsWithAny(const TLine& line) const
    {
        for (std::size_t i = 0; i < rules_.prefixCount; ++i)
            if (StartsWith(line, rules_.prefixes[i]))
                return true;
        return false;
    }

    // Pass 4's test for a line that starts a new output line; line is not blank.
    bool Breaks(const TLine& line) const
    {
        return StartsWithAny(line) || rules_.breaksOnFirstByte[static_cast<unsigned char>(text_[line.start])];
    }

    // A piece of at most a block: whole vector moves of a block, where the region has that
    // many bytes left (the output has room for them).
    char* CopyBytes(char* out, const char* from, std::size_t count) const
    {
        if (end_ - from < static_cast<std::ptrdiff_t>(blockSize)) {
            std::memcpy(out, from, count);
            return out + count;
        }
        for (std::size_t i = 0; i < blockSize; i += TVector::width)
            TVector::Store(out + i, TVector::Load(from + i));
        return out + count;
    }

    template <std::size_t Bytes>
    static void FillSpaces(char* out)
    {
        if constexpr (Bytes < TVector::width)
            std::memset(out, ' ', Bytes);
        else
            for (std::size_t i = 0; i < Bytes; i += TVector::width)
                TVector::Store(out + i, TVector::Splat(' '));
    }

    // The bytes [base + done, base + end) of a line of at most Blocks blocks from base, with
    // 2 Blocks blocks of the region from base: each piece between tabs (the tabs' bits, from
    // base on) is copied with the same moves, every run of tabs becomes its spaces at once.
    template <std::size_t Blocks>
    char* WriteTabbed(char* out, const char* base, std::size_t done, std::size_t end,
                      const TTabMasks& tabMasks) const
    {
        for (std::size_t half = 0; half < Blocks; ++half) {
            const std::size_t offset = half * blockSize;
            for (std::uint64_t tabs = tabMasks.of[half]; tabs != 0; tabs &= ~LowBits(done - offset)) {
                const std::size_t tab = offset + LowestBit(tabs);
                const std::size_t run = TrailingOnes(tabs >> (tab - offset));
                out = CopyWhole<Blocks * blockSize>(out, base + done, tab - done);
                out = WriteSpaces(out, run * tabWidth_);
                done = tab + run;
            }
        }
        return CopyWhole<Blocks * blockSize>(out, base + done, end - done);
    }

    // A line of at most two blocks, with four blocks of the region from its start.
    char* WriteShortLine(char* out, const TLine& line) const
    {
        const TTabMasks tabs{{
            tabWidth_ == 0 ? 0 : Bits(tabBytes, line.start) & LowBits(line.size),
            tabWidth_ == 0 || line.size <= blockSize ? 0
                : Bits(tabBytes, line.start + blockSize) & LowBits(line.size - blockSize)}};
        return WriteTabbed<2>(out, text_ + line.start, 0, line.size, tabs);
    }

    // The line as pass 2 leaves it.
    char* WriteLine(char* out, const TLine& line) const
    {
        if (line.size <= 2 * blockSize && end_ - (text_ + line.start) >= static_cast<std::ptrdiff_t>(4 * blockSize))
            return WriteShortLine(out, line);
        if (tabWidth_ == 0) {
            std::memcpy(out, text_ + line.start, line.size);
            return out + line.size;
        }
        for (std::size_t at = 0;; at += blockSize) {
            const std::size_t here = line.size - at < blockSize ? line.size - at : blockSize;
            const char* from = text_ + line.start + at;
            std::uint64_t tabs = Bits(tabBytes, line.start + at) & LowBits(here);
            std::size_t done = 0;
            while (tabs != 0) {
                const std::size_t tab = LowestBit(tabs);
                const std::size_t run = TrailingOnes(tabs >> tab);
                out = CopyBytes(out, from + done, tab - done);
                out = WriteSpaces(out, run * tabWidth_);
                done = tab + run;
                tabs &= ~LowBits(done);
            }
            out = CopyBytes(out, from + done, here - done);
            if (at + here == line.size)
                return out;
        }
    }

    const char* text_;
    const char* end_;
    std::size_t size_;
    TMasks masks_;
    std::size_t markedUpTo_; // the masks hold the bits from every position up to this one
    const TLineRules& rules_;
    std::size_t tabWidth_;
};

template <int Passes>
char* ConvertWholeLines(const char* begin, std::size_t size, std::uint64_t* scratch, char* out, const TLineRules& rules,
                        TLineState& state)
{
    return TRegionLines<true, Passes>(begin, size, scratch, rules).Convert(out, state);
}

char* ConvertMarkedRegion(const char* begin, std::size_t size, std::uint64_t* scratch, char* out,
                          const TLineRules& rules, TLineState& state)
{
    if (size > regionMarkedBytes)
        return TRegionLines<false, -1>(begin, size, scratch, rules).Convert(out, state);
    if (rules.prefixCount != 0)
        return TRegionLines<true, -1>(begin, size, scratch, rules).Convert(out, state);
    static constexpr TRegionConverter byPasses[passKinds] = {
        ConvertWholeLines<0>, ConvertWholeLines<1>, ConvertWholeLines<2>, ConvertWholeLines<3>,
        ConvertWholeLines<4>, ConvertWholeLines<5>, ConvertWholeLines<6>, ConvertWholeLines<7>,
        ConvertWholeLines<8>, ConvertWholeLines<9>, ConvertWholeLines<10>, ConvertWholeLines<11>,
        ConvertWholeLines<12>, ConvertWholeLines<13>, ConvertWholeLines<14>, ConvertWholeLines<15>};
    return byPasses[PassesOf(rules)](begin, size, scratch, out, rules, state);
}

} // namespace
} // namespace kelvo::engine
