#pragma once
// Operations on 64-bit masks, bit i for byte i of a block, with builtins only.

#include <cstddef>
#include <cstdint>

#if defined(__BMI__)
#include <immintrin.h>
#endif

namespace kelvo::engine::KELVO_INSTRUCTION_SET {

constexpr std::size_t BlockSize = 64; // the bytes of one mask word

inline std::uint64_t LowBits(std::size_t count)
{
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

inline std::uint64_t LowBitsBelow64(std::size_t count) // count < 64
{
    return (std::uint64_t{1} << count) - 1;
}

inline std::size_t LowestBit(std::uint64_t mask) // mask != 0
{
    return static_cast<std::size_t>(__builtin_ctzll(mask));
}

inline std::size_t LowZeros(std::uint64_t mask) // 64 for 0, without a branch (tzcnt, or bsf and a cmov)
{
#if defined(__BMI__)
    return static_cast<std::size_t>(_tzcnt_u64(mask));
#else
    return mask == 0 ? 64 : LowestBit(mask);
#endif
}

inline std::size_t TrailingOnes(std::uint64_t mask)
{
    return ~mask == 0 ? 64 : LowestBit(~mask);
}

// Bit i: bits i to i + count - 1 of the mask (count < 64) are all set.
inline std::uint64_t RunStarts(std::uint64_t mask, std::size_t count)
{
    std::uint64_t starts = mask;
    std::size_t covered = 1;
    for (; 2 * covered <= count; covered *= 2)
        starts &= starts >> covered;
    return covered < count ? starts & starts >> (count - covered) : starts;
}

// Asks for the cache line distance bytes from at (for writing or for reading). Only a hint,
// which never faults: the address may lie past the bytes, so it is not made as a pointer.
template <bool ForWriting>
void Prefetch(const char* at, std::size_t distance)
{
    const auto address = reinterpret_cast<std::uintptr_t>(at) + distance;
    __builtin_prefetch(reinterpret_cast<const void*>(address), ForWriting ? 1 : 0);
}

} // namespace kelvo::engine::KELVO_INSTRUCTION_SET
