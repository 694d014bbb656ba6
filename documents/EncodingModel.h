#pragma once
// How likely a text is, character by character: Korean, or Western European text, as Debian's
// translation catalogues show them (the table in EncodingModelTable.inc, written by
// scripts/make-encoding-model). A reading of bytes that makes likelier text is the likelier
// reading.

#include <cstdint>
#include <string_view>

namespace kelvo::documents {

// -log2 of the text's probability, in quarter bits: the sum of its characters' costs. A
// character beyond ASCII costs by its place in its word (letters or none on its left and its
// right); U+FFFD, bytes that formed no character, costs as much as the rarest characters.
std::int64_t TextCost(std::u16string_view text);

// The characters beyond ASCII that the model knows neither as Korean nor as Western European,
// of the characters of the text.
struct TStrangers {
    std::size_t strange = 0;
    std::size_t characters = 0;
};
TStrangers StrangersIn(std::u16string_view text);

} // namespace kelvo::documents
