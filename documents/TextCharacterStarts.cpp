#include "TextCharacterStarts.h"

#include <algorithm>

namespace kelvo::documents {

namespace {

bool MayLeadCp949Pair(unsigned char byte)
{
    return byte >= 0x81 && byte != 0xFF;
}

// The place after the last byte of [from, to) that leads no pair, or from. A long stretch of
// Hangul syllables alone has none, so whole blocks are looked at first, in a loop without early
// exits that the compiler turns into vector code.
std::size_t AfterLastNonLead(const unsigned char* data, std::size_t from, std::size_t to)
{
    constexpr std::size_t blockBytes = 64;
    for (; to - from >= blockBytes; to -= blockBytes) {
        unsigned char nonLeads = 0;
        for (std::size_t i = to - blockBytes; i < to; ++i)
            nonLeads |= static_cast<unsigned char>(!MayLeadCp949Pair(data[i]));
        if (nonLeads != 0)
            break;
    }
    while (to > from && MayLeadCp949Pair(data[to - 1]))
        --to;
    return to;
}

bool IsUtf8Continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The bytes of a UTF-8 sequence that its first byte announces; 0 for no first byte.
std::size_t Utf8Length(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    return lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

const unsigned char* Data(std::string_view bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

} // namespace

std::size_t Cp949CharacterStart(std::string_view bytes, std::size_t known, std::size_t at)
{
    const std::size_t runStart = AfterLastNonLead(Data(bytes), known, at);
    return runStart + (at - runStart) / 2 * 2;
}

bool StartsUtf8Character(std::string_view bytes, std::size_t known, std::size_t place)
{
    const unsigned char* data = Data(bytes);
    // A sequence that reaches place starts at most three bytes before it, and not before known.
    return !IsUtf8Continuation(data[place])
        || std::all_of(data + std::max(known, place < 3 ? 0 : place - 3), data + place, IsUtf8Continuation);
}

std::size_t CompleteCharactersEnd(std::string_view bytes, TTextEncoding encoding)
{
    if (encoding == TTextEncoding::Cp949)
        return Cp949CharacterStart(bytes, 0, bytes.size());
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
        const unsigned char byte = Data(bytes)[bytes.size() - back];
        if (!IsUtf8Continuation(byte))
            return Utf8Length(byte) > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

} // namespace kelvo::documents
