#pragma once
// Where characters start in code page 949 and UTF-8, as the decoders read them, found from the
// bytes before a place alone, back to a place known to start one at most, never from the text's
// start: where a text may be cut so that its pieces, each decoded by itself, decode to what the
// whole does.
//
// Code page 949: a byte below 0x81, or 0xFF, leads no pair, so a character starts after it
// (whether it stood alone or ended a pair); any two bytes of 81-FE form a pair, so in a run of
// them the pairs count from the run's start. UTF-8: a byte that is no continuation starts a
// character, and so does a continuation without a byte that is none among the three before it.

#include "DocumentFile.h"

#include <cstddef>
#include <string_view>

namespace kelvo::documents {

// A place where a code-page-949 character starts: at, or the byte before it (at the bytes' end,
// the end, or a first byte there that lacks its second). A character must start at known, and
// known <= at.
std::size_t Cp949CharacterStart(std::string_view bytes, std::size_t known, std::size_t at);

// Whether a UTF-8 character starts at place, whatever precedes known (a place where one starts,
// known <= place < bytes.size()).
bool StartsUtf8Character(std::string_view bytes, std::size_t known, std::size_t place);

// Where the last character that the bytes complete ends, whatever follows them: without a
// code-page-949 first byte that lacks its second, or a UTF-8 first byte followed by fewer
// continuation bytes than it announces, at the end.
std::size_t CompleteCharactersEnd(std::string_view bytes, TTextEncoding encoding);

} // namespace kelvo::documents
