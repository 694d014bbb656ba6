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
// on the line as it stands.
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
    static std::uint64_t Bits(V v) { return v & 1u; }
};
#endif

std::uint64_t LowBits(std::size_t count)
{
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

std::size_t LowestBit(std::uint64_t mask) // mask != 0
{
    return static_cast<std::size_t>(__builtin_ctzll(mask));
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

// The region's masks, a word per block, bit i of word k for byte 64 k + i (the scratch). Only
// the first regionMarkedBytes are marked: a region that long is one long line, whose further
// bytes are looked at where the work on that line reaches them (TRegionLines::Bits), so that
// its masks do not grow with it.
struct TMasks {
    explicit TMasks(std::uint64_t* scratch, std::size_t size)
        : marked(size < regionMarkedBytes ? size : regionMarkedBytes), words(marked / blockSize + 3)
    {
        for (std::size_t kind = 0; kind < maskKinds; ++kind)
            of[kind] = scratch + kind * words;
    }

    std::size_t marked;
    std::size_t words; // the blocks, and two of zeros so that the bits from any position to a block past the end can be read
    std::uint64_t* of[maskKinds];
};

// Bit i: byte i of [at, at + 64) is of the kind; next is the byte after them.
struct TBlockBits {
    std::uint64_t crs, lfs, of[maskKinds];
};

[[gnu::always_inline]] inline TBlockBits ScanBlock(const char* bytes)
{
    using V = TVector;
    TBlockBits bits{};
    for (std::size_t i = 0; i < blockSize; i += V::width) {
        const V::V v = V::Load(bytes + i);
        bits.crs |= V::Bits(V::Equal(v, V::Splat('\r'))) << i;
        bits.lfs |= V::Bits(V::Equal(v, V::Splat('\n'))) << i;
        bits.of[tabBytes] |= V::Bits(V::Equal(v, V::Splat('\t'))) << i;
        bits.of[spaceBytes] |= V::Bits(V::Equal(v, V::Splat(' '))) << i;
        bits.of[blankBytes] |= V::Bits(V::AtMost(v, V::Splat(' '))) << i;
    }
    bits.of[lineEnds] = bits.crs | bits.lfs;
    return bits;
}

std::uint64_t BreakEnds(std::uint64_t crs, std::uint64_t lfs, bool nextIsLf)
{
    return lfs | (crs & ~(lfs >> 1 | std::uint64_t{nextIsLf} << 63));
}

bool EndsOpen(const char* begin, std::size_t size) // the last line has no break
{
    return size == 0 || (begin[size - 1] != '\r' && begin[size - 1] != '\n');
}

// 64 bits of a mask from position at on.
std::uint64_t BitsFrom(const std::uint64_t* mask, std::size_t at)
{
    const std::size_t word = at / blockSize, bit = at % blockSize;
    return mask[word] >> bit | (mask[word + 1] << 1) << (63 - bit);
}

// The masks of the region's marked part; returns the number of tabs in the whole region. The
// region's last block is read from a copy, filled up with a byte that is none of the marked ones.
std::size_t MarkRegion(const char* begin, std::size_t size, std::uint64_t* scratch)
{
    const TMasks masks(scratch, size);
    const std::size_t blocks = masks.marked == size ? size / blockSize + 1 : masks.marked / blockSize;
    std::size_t tabCount = 0;
    for (std::size_t k = 0; k < blocks; ++k) {
        const char* bytes = begin + blockSize * k;
        char last[blockSize];
        if (size - blockSize * k < blockSize) {
            std::memset(last, 'x', blockSize);
            std::memcpy(last, bytes, size - blockSize * k);
            bytes = last;
        }
        const TBlockBits bits = ScanBlock(bytes);
        for (std::size_t kind = 0; kind < maskKinds; ++kind)
            masks.of[kind][k] = bits.of[kind];
        masks.of[breakEnds][k] = bits.crs; // until the pass below: the CRs
        tabCount += static_cast<std::size_t>(__builtin_popcountll(bits.of[tabBytes]));
    }
    for (std::size_t k = blocks; k < masks.words; ++k)
        for (std::size_t kind = 0; kind < maskKinds; ++kind)
            masks.of[kind][k] = 0;
    for (std::size_t k = 0; k < blocks; ++k) {
        const std::uint64_t crs = masks.of[breakEnds][k], lfs = masks.of[lineEnds][k] ^ crs;
        const bool nextIsLf = (masks.of[lineEnds][k + 1] ^ masks.of[breakEnds][k + 1]) & 1;
        masks.of[breakEnds][k] = BreakEnds(crs, lfs, nextIsLf);
    }
    if (masks.marked == size && EndsOpen(begin, size)) {
        masks.of[lineEnds][size / blockSize] |= std::uint64_t{1} << (size % blockSize);
        masks.of[breakEnds][size / blockSize] |= std::uint64_t{1} << (size % blockSize);
    }
    for (const char* at = begin + blocks * blockSize; at < begin + size; ++at) // beyond the marked part
        tabCount += *at == '\t';
    return tabCount;
}

// A line of the region, without its break, as the passes so far leave it.
struct TLine {
    std::size_t start;
    std::size_t size;
};

// Marked is whether the whole region is marked (every region but one long line): then the
// masks are read without asking whether they reach.
template <bool Marked>
class TRegionLines {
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
        static constexpr char separators[2][2] = {{' ', ' '}, {'\r', '\n'}};
        const bool dropsLeadingSpaces = rules_.leadingSpaces != 0;
        const bool collapses = rules_.collapseBlankLines;
        const bool joins = rules_.joinLines;
        const auto joinSpace = static_cast<std::size_t>(rules_.joinAddSpace);
        const TRegionLines lines = *this;
        bool blankRunOpen = state.blankRunOpen;
        for (std::size_t start = 0; start < size_;) {
            if (collapses && blankRunOpen) {
                start = lines.NextLineNotBlank(start);
                if (start == size_)
                    break;
            }
            const std::size_t end = lines.LineEnd(start);
            TLine line{start, end - start};
            start = lines.NextBit(breakEnds, start) + 1; // found from start too, not from end: no wait on it

            if (dropsLeadingSpaces)
                lines.DropLeadingSpaces(line);
            const bool blank = (collapses || joins) && lines.IsBlank(line);
            if (collapses) {
                const bool dropped = blank && blankRunOpen;
                blankRunOpen = blank;
                if (dropped)
                    continue;
            }
            if (joins) {
                const bool breaks = blank || lines.Breaks(line);
                std::memcpy(out, separators[breaks], 2);
                out += breaks ? 2 : joinSpace;
            }
            out = lines.WriteLine(out, line);
            if (!joins) {
                std::memcpy(out, "\r\n", 2);
                out += 2;
            }
        }
        state.blankRunOpen = blankRunOpen;
        return out;
    }

private:
    // 64 bits of a mask from position at on: from the marked part, or looked at now.
    std::uint64_t Bits(TMaskKind kind, std::size_t at) const
    {
        if (Marked || at <= markedUpTo_)
            return BitsFrom(masks_.of[kind], at);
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
        for (; (Marked || found <= markedUpTo_) && (bits = ~BitsFrom(masks_.of[blankBytes], found)) == 0; found += blockSize) {
        }
        if (!Marked && found > markedUpTo_)
            return start;
        found += LowestBit(bits);
        if (found >= size_)
            return size_;
        // After the last break before it: start is after a break too, or the region's start.
        for (std::size_t word = found / blockSize + 1; word-- > start / blockSize;) {
            const std::uint64_t breaks = masks_.of[lineEnds][word] & LowBits(found - blockSize * word);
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

    // Pass 4's test for a line that starts a new output line; line is not blank.
    bool Breaks(const TLine& line) const
    {
        for (std::size_t i = 0; i < rules_.prefixCount; ++i)
            if (StartsWith(line, rules_.prefixes[i]))
                return true;
        return rules_.breaksOnFirstByte[static_cast<unsigned char>(text_[line.start])];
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

    // At least one vector, so that a short run takes no branch on its length.
    static char* WriteSpaces(char* out, std::size_t count)
    {
        std::size_t i = 0;
        do
            TVector::Store(out + i, TVector::Splat(' '));
        while ((i += TVector::width) < count);
        return out + count;
    }

    // Whole vector moves of two blocks, whatever count is (at most two blocks).
    static char* CopyTwoBlocks(char* out, const char* from, std::size_t count)
    {
        for (std::size_t i = 0; i < 2 * blockSize; i += TVector::width)
            TVector::Store(out + i, TVector::Load(from + i));
        return out + count;
    }

    // A line of at most two blocks, with four blocks of the region from its start: each piece
    // between tabs is copied with the same moves, every run of tabs becomes its spaces at once.
    char* WriteShortLine(char* out, const TLine& line) const
    {
        const char* from = text_ + line.start;
        const std::uint64_t tabMasks[2] = {
            tabWidth_ == 0 ? 0 : Bits(tabBytes, line.start) & LowBits(line.size),
            tabWidth_ == 0 || line.size <= blockSize ? 0
                : Bits(tabBytes, line.start + blockSize) & LowBits(line.size - blockSize)};
        std::size_t done = 0;
        for (std::size_t half = 0; half < 2; ++half) {
            const std::size_t base = half * blockSize;
            for (std::uint64_t tabs = tabMasks[half]; tabs != 0; tabs &= ~LowBits(done - base)) {
                const std::size_t tab = base + LowestBit(tabs);
                const std::size_t run = TrailingOnes(tabs >> (tab - base));
                out = CopyTwoBlocks(out, from + done, tab - done);
                out = WriteSpaces(out, run * tabWidth_);
                done = tab + run;
            }
        }
        return CopyTwoBlocks(out, from + done, line.size - done);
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

char* ConvertMarkedRegion(const char* begin, std::size_t size, std::uint64_t* scratch, char* out,
                          const TLineRules& rules, TLineState& state)
{
    if (size <= regionMarkedBytes)
        return TRegionLines<true>(begin, size, scratch, rules).Convert(out, state);
    return TRegionLines<false>(begin, size, scratch, rules).Convert(out, state);
}

} // namespace
} // namespace kelvo::engine
