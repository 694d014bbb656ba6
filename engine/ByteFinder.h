#pragma once
// Finding the bytes of a small set in a text, front to back (or the last one), without looking
// at each byte in turn: every block of 64 bytes is turned into a bit mask once (16 bytes per step where SSE2
// exists), and each search is then a bit scan.

#include <bit>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo {

template <char... Bytes>
class TByteFinder {
public:
    explicit TByteFinder(std::string_view text) : FText(text) { Load(0); }

    // Offset of the first byte of the set at or after from, or the text's size when there is
    // none. Searches must not go backwards: from never falls below the previous from.
    std::size_t Next(std::size_t from)
    {
        while (from < FText.size()) {
            if (from - FBlockStart >= BlockSize)
                Load(from - from % BlockSize);
            const std::uint64_t ahead = FMask & (~std::uint64_t{0} << (from - FBlockStart));
            if (ahead != 0)
                return FBlockStart + static_cast<std::size_t>(std::countr_zero(ahead));
            from = FBlockStart + BlockSize;
        }
        return FText.size();
    }

    // Offset of the last byte of the set in text, or npos when there is none.
    static std::size_t Last(std::string_view text)
    {
        for (std::size_t end = text.size(); end > 0;) {
            const std::size_t start = end > BlockSize ? end - BlockSize : 0;
            const std::uint64_t mask = BlockMask(text.substr(start, end - start));
            if (mask != 0)
                return start + BlockSize - 1 - static_cast<std::size_t>(std::countl_zero(mask));
            end = start;
        }
        return std::string_view::npos;
    }

private:
    static constexpr std::size_t BlockSize = 64;

    static bool InSet(char c) { return ((c == Bytes) || ...); }

    // Bit i is set when byte i of the block is in the set.
    static std::uint64_t BlockMask(std::string_view block)
    {
#if defined(__SSE2__)
        if (block.size() == BlockSize) {
            std::uint64_t mask = 0;
            for (std::size_t part = 0; part < BlockSize / 16; ++part) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block.data() + 16 * part));
                __m128i hits = _mm_setzero_si128();
                ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(Bytes)))), ...);
                mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))} << (16 * part);
            }
            return mask;
        }
#endif
        std::uint64_t mask = 0;
        for (std::size_t i = 0; i < block.size(); ++i)
            mask |= std::uint64_t{InSet(block[i])} << i;
        return mask;
    }

    void Load(std::size_t start)
    {
        FBlockStart = start;
        FMask = BlockMask(FText.substr(start, BlockSize));
    }

    std::string_view FText;
    std::size_t FBlockStart = 0;
    std::uint64_t FMask = 0;
};

} // namespace kelvo
