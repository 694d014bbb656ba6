#pragma once
// The vector of the SSE2 copy, the baseline of x86-64: 16 bytes.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace kelvo::engine::KELVO_INSTRUCTION_SET {

struct TVector {
    using V = __m128i;
    static constexpr std::size_t Width = 16;
    static V Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static void Store(char* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    static V Splat(char c) { return _mm_set1_epi8(c); }
    static V Equal(V a, V b) { return _mm_cmpeq_epi8(a, b); }
    static V AtMost(V a, V b) { return _mm_cmpeq_epi8(_mm_max_epu8(a, b), b); } // unsigned a <= b
    static V Min(V a, V b) { return _mm_min_epu8(a, b); }                       // unsigned, byte by byte
    static std::uint64_t Bits(V v) { return static_cast<std::uint16_t>(_mm_movemask_epi8(v)); }
};

} // namespace kelvo::engine::KELVO_INSTRUCTION_SET
