/*
 * Builds both directions of code page 949 from the generated arrays: bytes to characters first,
 * then characters to bytes by inverting that. The order inside the constructor matters, since the
 * inverse reads the filled decoding tables and the exceptions must overwrite it last. Afterwards
 * the one shared table is only read.
 */
#include "Cp949Table.h"

#include <algorithm>
#include <iterator>

namespace kelvo::documents {

namespace {

#include "Cp949Table.inc"

constexpr unsigned FirstLead = 0x81;
constexpr unsigned FirstTrail = 0x40;
constexpr unsigned AsciiEnd = 0x80;
constexpr char16_t Replacement = u'\uFFFD';

} // namespace

const TCp949Table& TCp949Table::Shared()
{
    // A static local is initialized once, even when several threads come here first together.
    static const TCp949Table table;
    return table;
}

TCp949Table::TCp949Table()
{
    std::copy(std::begin(Cp949Singles), std::end(Cp949Singles), FSingle.begin());
    FUnits.fill(NoPair);
    // An ASCII byte is a unit whatever follows it: 0x41 fills 0x4100 to 0x41FF with the letter A.
    for (unsigned byte = 0; byte < AsciiEnd; ++byte)
        std::fill_n(FUnits.begin() + (byte << 8), 256, char16_t(byte));
    for (unsigned lead = 0; lead < std::size(Cp949Pairs); ++lead) {
        const auto& row = Cp949Pairs[lead];
        // Row 0 starts at 0x8140 and row 1 at 0x8240.
        std::copy(std::begin(row), std::end(row), FUnits.begin() + ((FirstLead + lead) << 8 | FirstTrail));
    }
    for (unsigned lead = 0xA1; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail)
            FCommonPairsWhole &= FUnits[lead << 8 | trail] != NoPair;
    }
    // The inverse of the decoding, the byte alone before the pairs and the first pair in byte
    // order first, as the script compares it with the library's encoding.
    for (unsigned byte = AsciiEnd; byte <= 0xFF; ++byte) {
        if (FCodes[FSingle[byte]] == NoBytes && FSingle[byte] != Replacement)
            FCodes[FSingle[byte]] = TCode(byte);
    }
    for (unsigned bytes = AsciiEnd << 8; bytes < FUnits.size(); ++bytes) {
        const char16_t character = FUnits[bytes];
        if (character != NoPair && character != Replacement && FCodes[character] == NoBytes)
            FCodes[character] = TCode(bytes);
    }
    for (const auto& [first, last, code] : Cp949EncodingExceptions) {
        for (char32_t character = first; character <= last && character < FCodes.size(); ++character)
            FCodes[character] = TCode(code);
    }
}

TCp949Table::TCode TCp949Table::Code(char32_t character) const
{
    if (character < FCodes.size())
        return FCodes[character];
    // Reached only beyond U+FFFF, where FCodes has no entry and the constructor's loop over the
    // exceptions stopped.
    for (const auto& [first, last, code] : Cp949EncodingExceptions) {
        if (character >= first && character <= last)
            return TCode(code);
    }
    return NoBytes;
}

} // namespace kelvo::documents
