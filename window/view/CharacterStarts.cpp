#include "view/CharacterStarts.h"

#include <algorithm>

namespace kelvo::window {

namespace {

bool MayLeadCp949Pair(uchar byte)
{
    return byte >= 0x81 && byte != 0xFF;
}

// The place after the last byte of [from, to) that leads no pair, or from. A huge line of
// Hangul syllables alone has none, so whole blocks are looked at first, in a loop without early
// exits that the compiler turns into vector code.
qsizetype AfterLastNonLead(const uchar* data, qsizetype from, qsizetype to)
{
    constexpr qsizetype blockBytes = 64;
    for (; to - from >= blockBytes; to -= blockBytes) {
        uchar nonLeads = 0;
        for (qsizetype i = to - blockBytes; i < to; ++i)
            nonLeads |= uchar(!MayLeadCp949Pair(data[i]));
        if (nonLeads != 0)
            break;
    }
    while (to > from && MayLeadCp949Pair(data[to - 1]))
        --to;
    return to;
}

qsizetype Cp949CharacterStart(const uchar* data, qsizetype known, qsizetype at)
{
    const qsizetype runStart = AfterLastNonLead(data, known, at);
    return runStart + (at - runStart) / 2 * 2;
}

bool IsUtf8Continuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// A sequence that reaches place starts at most three bytes before it, and not before known.
bool StartsUtf8Character(const uchar* data, qsizetype known, qsizetype place)
{
    return !IsUtf8Continuation(data[place])
        || std::all_of(data + std::max(known, place - 3), data + place, IsUtf8Continuation);
}

qsizetype Utf8CharacterStart(const uchar* data, qsizetype size, qsizetype known, qsizetype at)
{
    while (at < size && !StartsUtf8Character(data, known, at))
        ++at;
    return at;
}

} // namespace

qsizetype CharacterStartNear(QByteArrayView bytes, qsizetype known, qsizetype at, documents::TTextEncoding encoding)
{
    if (at >= bytes.size())
        return bytes.size();
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    return encoding == documents::TTextEncoding::Utf8 ? Utf8CharacterStart(data, bytes.size(), known, at)
                                                      : Cp949CharacterStart(data, known, at);
}

} // namespace kelvo::window
