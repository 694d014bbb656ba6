#pragma once
// Code page 949 as Windows has it (ICU's "windows-949"), from the table that
// scripts/make-cp949-table writes: the character of every byte and byte pair, and the bytes
// of every character.

#include <array>
#include <cstdint>

namespace kelvo::documents {

class TCp949Table {
public:
    // Not a character: the pair is no unit, so its first byte stands alone and the second
    // is read again. U+FFFF is no character of code page 949.
    static constexpr char16_t NoPair = u'\uFFFF';

    // The bytes of a character: a byte of 80–FF alone (< 0x100), a pair (lead << 8 | trail),
    // NoBytes when code page 949 has none, Dropped when none is written for it (a character
    // that shows nothing, such as a zero-width space).
    using TCode = std::uint16_t;
    static constexpr TCode NoBytes = 0;
    static constexpr TCode Dropped = 0xFFFF;

    static const TCp949Table& Shared();

    char16_t Single(unsigned char byte) const { return FSingle[byte]; }
    // The character of the unit that starts with the first of the two bytes: an ASCII byte's
    // own, a pair's, or NoPair.
    char16_t Unit(const unsigned char* bytes) const { return FUnits[unsigned(bytes[0]) << 8 | bytes[1]]; }
    // Whether every pair of bytes A1–FE is one unit, so that a block of such bytes and ASCII
    // needs no check for NoPair.
    bool CommonPairsWhole() const { return FCommonPairsWhole; }

    // The bytes of a character beyond ASCII.
    TCode Code(char32_t character) const;

private:
    TCp949Table();

    std::array<char16_t, 256> FSingle{};
    std::array<char16_t, 256 * 256> FUnits{}; // by the two bytes as a big-endian number, rows by the first
    std::array<TCode, 0x10000> FCodes{};      // by character
    bool FCommonPairsWhole = true;
};

} // namespace kelvo::documents
