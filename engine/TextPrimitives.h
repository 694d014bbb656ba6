#pragma once
// Line model and small byte-string operations of the conversion.
// Text is bytes of the ANSI code page (949 on Korean systems); nothing here decodes characters.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

using ByteString = std::string;
using LineList = std::vector<ByteString>;

// Lines end at CR LF, a lone CR or a lone LF; everything from the first NUL on is ignored;
// a break at the very end adds no empty line.
LineList TextToLines(std::string_view text);

// Every line followed by CR LF, the last one included.
ByteString LinesToText(const LineList& lines);

// True when every byte is 0x00..0x20 (the empty line included). Inline: it runs once per
// line in the conversion.
inline bool IsBlankLine(std::string_view line)
{
    for (const char c : line)
        if (static_cast<unsigned char>(c) > 0x20)
            return false;
    return true;
}

// Bytes from the 1-based index on, at most count of them.
ByteString SubBytes(std::string_view s, std::int32_t index, std::int32_t count);

// With ignoreCase, only a-z are folded to A-Z.
bool HasPrefix(std::string_view s, std::string_view prefix, bool ignoreCase);

// Every non-overlapping occurrence of find, left to right; the replacement is not searched
// again. An empty find (no caller passes one) gives the text unchanged.
ByteString ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement,
                      bool ignoreCase);

// Truncation toward zero.
std::int32_t ValueToCount(double value);

// The upper-case table used by ReplaceAll when it ignores case. Built on the first call;
// the program calls it once at start-up, before the first conversion.
const std::array<unsigned char, 256>& CaseTable();

} // namespace kelvo
