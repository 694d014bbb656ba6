#pragma once
// A region's bytes as bit masks, a word of 64 bits per block of 64 bytes and kind of byte,
// made with a few vector compares per block (MarkRegion): line ends, line break ends, tabs,
// spaces, blank bytes. The line loop reads a line's masks from its start (BitsFrom).

#include "Bits.h"
#include "LineRules.h"

#include <cstring>

namespace kelvo::engine::KELVO_INSTRUCTION_SET {

// How far ahead the bytes to be marked are asked into the cache: the processor's own
// prefetching stops at page ends, and they pass through it once.
constexpr std::size_t MarkAhead = 2048;

enum TMaskKind : std::size_t {
    // A line may end here: CR or LF (the LF of a CR LF too: the next line starts after it, and
    // a line's end is looked for from its start), or the region's end after an open line.
    LineEnds,
    // The last byte of a line break (LF, or a CR not followed by an LF), or the region's end
    // after an open line.
    BreakEnds,
    TabBytes,
    SpaceBytes,
    BlankBytes, // 0x00..0x20
    MaskKinds
};

// The region's masks, bit i of word kind of block k for byte 64 k + i (the scratch), the words
// of a block side by side, so that the windows of a line come from one or two cache lines.
// Only the first RegionMarkedBytes are marked: a region that long is one long line, whose
// further bytes are looked at where the work on that line reaches them (BlockAt), so that its
// masks do not grow with it.
struct TMasks {
    explicit TMasks(std::uint64_t* scratch, std::size_t size)
        : marked(size < RegionMarkedBytes ? size : RegionMarkedBytes), blocks(marked / BlockSize + 3), words(scratch)
    {
    }

    std::uint64_t* Of(std::size_t block) const { return words + block * MaskKinds; }

    std::size_t marked;
    std::size_t blocks; // the marked ones, and two of zeros so that the bits from any position to a block past the end
                        // can be read
    std::uint64_t* words;
};

// Bit i: byte i of a block is of the kind.
struct TBlockBits {
    std::uint64_t crs, lfs, of[MaskKinds];
};

// The masks of a block but its break ends; lowest becomes the least of itself and the block's
// bytes, byte by byte: a NUL makes a zero.
[[gnu::always_inline]] inline TBlockBits ScanBlock(const char* bytes, TVector::V& lowest)
{
    using V = TVector;
    TBlockBits bits{};
    for (std::size_t i = 0; i < BlockSize; i += V::Width) {
        const V::V v = V::Load(bytes + i);
        lowest = V::Min(lowest, v);
        bits.crs |= V::Bits(V::Equal(v, V::Splat('\r'))) << i;
        bits.lfs |= V::Bits(V::Equal(v, V::Splat('\n'))) << i;
        bits.of[TabBytes] |= V::Bits(V::Equal(v, V::Splat('\t'))) << i;
        bits.of[SpaceBytes] |= V::Bits(V::Equal(v, V::Splat(' '))) << i;
        bits.of[BlankBytes] |= V::Bits(V::AtMost(v, V::Splat(' '))) << i;
    }
    bits.of[LineEnds] = bits.crs | bits.lfs;
    return bits;
}

inline std::uint64_t BreakEndsOf(std::uint64_t crs, std::uint64_t lfs, bool nextIsLf)
{
    return lfs | (crs & ~(lfs >> 1 | std::uint64_t{nextIsLf} << 63));
}

inline bool EndsOpen(const char* begin, std::size_t size) // the last line has no break
{
    return size == 0 || (begin[size - 1] != '\r' && begin[size - 1] != '\n');
}

// The masks of the block at at, with a byte after it.
[[gnu::always_inline]] inline TBlockBits WholeBlockAt(const char* text, std::size_t at, TVector::V& lowest)
{
    TBlockBits bits = ScanBlock(text + at, lowest);
    bits.of[BreakEnds] = BreakEndsOf(bits.crs, bits.lfs, text[at + BlockSize] == '\n');
    return bits;
}

// The masks of the block at offset at of the size bytes from text, lowest as ScanBlock leaves
// it. The bytes past the end read as a byte that is none of the marked ones (from a copy, so
// that no load passes the end); the end after an open line is a line end and a break end.
inline TBlockBits BlockAt(const char* text, std::size_t size, std::size_t at, TVector::V& lowest)
{
    const std::size_t left = at < size ? size - at : 0;
    if (left > BlockSize)
        return WholeBlockAt(text, at, lowest);
    char copy[BlockSize];
    std::memset(copy, 'x', BlockSize);
    if (left != 0)
        std::memcpy(copy, text + at, left);
    TBlockBits bits = ScanBlock(copy, lowest);
    bits.of[BreakEnds] = BreakEndsOf(bits.crs, bits.lfs, false);
    if (at <= size && left < BlockSize && EndsOpen(text, size)) {
        bits.of[LineEnds] |= std::uint64_t{1} << left;
        bits.of[BreakEnds] |= std::uint64_t{1} << left;
    }
    return bits;
}

// Whether lowest, the least of some bytes (ScanBlock), comes from a NUL.
inline bool HoldsNul(TVector::V lowest)
{
    return TVector::Bits(TVector::Equal(lowest, TVector::Splat('\0'))) != 0;
}

// Bit i: byte i of the block is a tab; lowest as ScanBlock leaves it.
[[gnu::always_inline]] inline std::uint64_t BlockTabs(const char* bytes, TVector::V& lowest)
{
    using V = TVector;
    std::uint64_t tabs = 0;
    for (std::size_t i = 0; i < BlockSize; i += V::Width) {
        const V::V v = V::Load(bytes + i);
        lowest = V::Min(lowest, v);
        tabs |= V::Bits(V::Equal(v, V::Splat('\t'))) << i;
    }
    return tabs;
}

// The tabs of [from, to), and lowest as ScanBlock leaves it: a block at a time, the rest byte
// by byte.
inline std::size_t CountTabs(const char* from, const char* to, TVector::V& lowest)
{
    std::size_t count = 0;
    for (; to - from >= static_cast<std::ptrdiff_t>(BlockSize); from += BlockSize)
        count += static_cast<std::size_t>(__builtin_popcountll(BlockTabs(from, lowest)));
    for (; from < to; ++from) {
        count += *from == '\t';
        lowest = TVector::Min(lowest, TVector::Splat(*from));
    }
    return count;
}

// 64 bits of a mask from bit on of the words of a block (near) and the next.
[[gnu::always_inline]] inline std::uint64_t BitsFrom(const std::uint64_t* near, std::size_t bit, TMaskKind kind)
{
    return near[kind] >> bit | (near[MaskKinds + kind] << 1) << (63 - bit);
}

// 64 bits of a mask from position at on (inside the marked part).
[[gnu::always_inline]] inline std::uint64_t BitsFrom(const TMasks& masks, TMaskKind kind, std::size_t at)
{
    return BitsFrom(masks.Of(at / BlockSize), at % BlockSize, kind);
}

// The masks of the 64 bytes from a position on, bit i for the byte i after it.
struct TWindow {
    std::uint64_t lineEnds, breakEnds, tabs, spaces, blanks;
};

// Inside the marked part; words are the masks' words.
[[gnu::always_inline]] inline TWindow WindowAt(const std::uint64_t* words, std::size_t at)
{
    const std::uint64_t* near = words + at / BlockSize * MaskKinds;
    const std::size_t bit = at % BlockSize;
    return {BitsFrom(near, bit, LineEnds), BitsFrom(near, bit, BreakEnds), BitsFrom(near, bit, TabBytes),
        BitsFrom(near, bit, SpaceBytes), BitsFrom(near, bit, BlankBytes)};
}

// The masks of the region's marked part, the number of tabs in the whole region and its first
// NUL, looked for in the same reads.
inline TRegionMarks MarkRegion(const char* begin, std::size_t size, std::uint64_t* scratch)
{
    const TMasks masks(scratch, size);
    const std::size_t blocks = masks.marked == size ? size / BlockSize + 1 : masks.marked / BlockSize;
    std::size_t tabCount = 0;
    TVector::V lowest = TVector::Splat('x');
    const auto keep = [&](std::size_t k, const TBlockBits& bits) {
        std::uint64_t* words = masks.Of(k);
        for (std::size_t kind = 0; kind < MaskKinds; ++kind)
            words[kind] = bits.of[kind];
        tabCount += static_cast<std::size_t>(__builtin_popcountll(bits.of[TabBytes]));
    };
    std::size_t k = 0;
    for (; k < blocks && size - BlockSize * k > BlockSize; ++k) {
        Prefetch<false>(begin + BlockSize * k, MarkAhead);
        keep(k, WholeBlockAt(begin, BlockSize * k, lowest));
    }
    for (; k < blocks; ++k) // the last one or two, read up to the end
        keep(k, BlockAt(begin, size, BlockSize * k, lowest));
    for (std::size_t k = blocks; k < masks.blocks; ++k)
        for (std::size_t kind = 0; kind < MaskKinds; ++kind)
            masks.Of(k)[kind] = 0;
    tabCount += CountTabs(begin + blocks * BlockSize, begin + size, lowest); // beyond the marked part
    if (!HoldsNul(lowest))
        return {tabCount, size};
    return {tabCount, static_cast<std::size_t>(static_cast<const char*>(std::memchr(begin, '\0', size)) - begin)};
}

} // namespace kelvo::engine::KELVO_INSTRUCTION_SET
