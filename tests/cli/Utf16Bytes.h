#pragma once
// The bytes of UTF-16 units in a byte order, for the tests' inputs.

#include <bit>
#include <string>
#include <string_view>

inline std::string Utf16(std::u16string_view units, std::endian byteOrder)
{
    std::string bytes;
    for (const char16_t unit : units) {
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        bytes += byteOrder == std::endian::big ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}
