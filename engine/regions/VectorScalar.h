#pragma once
// The "vector" of the scalar copy, for processors without a vector unit the engine knows:
// one byte, the same operations.

#include <cstddef>
#include <cstdint>

namespace kelvo::engine::KELVO_INSTRUCTION_SET {

struct TVector {
    using V = unsigned char;
    static constexpr std::size_t Width = 1;
    static V Load(const char* p) { return static_cast<V>(*p); }
    static void Store(char* p, V v) { *p = static_cast<char>(v); }
    static V Splat(char c) { return static_cast<V>(c); }
    static V Equal(V a, V b) { return a == b ? 0xff : 0; }
    static V AtMost(V a, V b) { return a <= b ? 0xff : 0; }
    static V Min(V a, V b) { return a < b ? a : b; }
    static std::uint64_t Bits(V v) { return v & 1u; }
};

} // namespace kelvo::engine::KELVO_INSTRUCTION_SET
