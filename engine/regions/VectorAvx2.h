/*
 * Wraps AVX2 intrinsics as byte-wise operations; comparisons give 0xff or 0 per byte, which Bits
 * packs into a mask.
 */
#pragma once
// The vector of the AVX2 copy: 32 bytes.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace kelvo::engine::KELVO_INSTRUCTION_SET {

struct TVector {
    using V = __m256i;
    static constexpr std::size_t Width = 32;
    static V Load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static void Store(char* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static V Splat(char c) { return _mm256_set1_epi8(c); }
    static V Equal(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
    // The maximum equals b only where a is not above it: 0x80 against 0x20 gives 0x80, no match.
    static V AtMost(V a, V b) { return _mm256_cmpeq_epi8(_mm256_max_epu8(a, b), b); } // unsigned a <= b
    static V Min(V a, V b) { return _mm256_min_epu8(a, b); }                          // unsigned, byte by byte
    // Made unsigned before widening, or a match in byte 31 would sign-extend into the upper 32
    // bits.
    static std::uint64_t Bits(V v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }
};

} // namespace kelvo::engine::KELVO_INSTRUCTION_SET
