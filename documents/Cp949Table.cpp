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
    static const TCp949Table table;
    return table;
}

TCp949Table::TCp949Table()
{
    std::copy(std::begin(Cp949Singles), std::end(Cp949Singles), m_single.begin());
    m_units.fill(NoPair);
    for (unsigned byte = 0; byte < AsciiEnd; ++byte)
        std::fill_n(m_units.begin() + (byte << 8), 256, char16_t(byte));
    for (unsigned lead = 0; lead < std::size(Cp949Pairs); ++lead) {
        const auto& row = Cp949Pairs[lead];
        std::copy(std::begin(row), std::end(row), m_units.begin() + ((FirstLead + lead) << 8 | FirstTrail));
    }
    for (unsigned lead = 0xA1; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail)
            m_commonPairsWhole &= m_units[lead << 8 | trail] != NoPair;
    }
    // The inverse of the decoding, the byte alone before the pairs and the first pair in byte
    // order first, as the script compares it with the library's encoding.
    for (unsigned byte = AsciiEnd; byte <= 0xFF; ++byte) {
        if (m_codes[m_single[byte]] == NoBytes && m_single[byte] != Replacement)
            m_codes[m_single[byte]] = TCode(byte);
    }
    for (unsigned bytes = AsciiEnd << 8; bytes < m_units.size(); ++bytes) {
        const char16_t character = m_units[bytes];
        if (character != NoPair && character != Replacement && m_codes[character] == NoBytes)
            m_codes[character] = TCode(bytes);
    }
    for (const auto& [first, last, code] : Cp949EncodingExceptions) {
        for (char32_t character = first; character <= last && character < m_codes.size(); ++character)
            m_codes[character] = TCode(code);
    }
}

TCp949Table::TCode TCp949Table::code(char32_t character) const
{
    if (character < m_codes.size())
        return m_codes[character];
    for (const auto& [first, last, code] : Cp949EncodingExceptions) {
        if (character >= first && character <= last)
            return TCode(code);
    }
    return NoBytes;
}

} // namespace kelvo::documents
