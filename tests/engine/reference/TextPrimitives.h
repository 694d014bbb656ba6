#pragma once
// The line model and the small byte-string operations that the reference conversion is
// composed of, each written as plainly as its rule reads; only the tests use them.
// Text is bytes of the ANSI code page (949 on Korean systems); nothing here decodes characters.

#include "ConvertText.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvo::reference {

using LineList = std::vector<TByteString>;

// Lines end at CR LF, a lone CR or a lone LF; everything from the first NUL on is ignored;
// a break at the very end adds no empty line.
LineList TextToLines(std::string_view text);

// Every line followed by CR LF, the last one included.
TByteString LinesToText(const LineList& lines);

// True when every byte is 0x00..0x20 (the empty line included).
bool IsBlankLine(std::string_view line);

// Bytes from the 1-based index on, at most count of them.
TByteString SubBytes(std::string_view s, std::int32_t index, std::int32_t count);

// With ignoreCase, only a-z are folded to A-Z.
bool HasPrefix(std::string_view s, std::string_view prefix, bool ignoreCase);

// Every non-overlapping occurrence of find, left to right; the replacement is not searched
// again. An empty find (no caller passes one) gives the text unchanged.
TByteString ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement, bool ignoreCase);

// The upper-case table used by ReplaceAll when it ignores case, built on the first call.
const std::array<unsigned char, 256>& CaseTable();

} // namespace kelvo::reference
