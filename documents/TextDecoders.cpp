#include "TextDecoders.h"
#include "Cp949Table.h"
#include "MemoryHints.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo::documents {

namespace {

constexpr char16_t Replacement = u'\uFFFD';
constexpr int AsciiEnd = 0x80;

constexpr int BlockSize = 16;

struct TUnitRead {
    int read;
    int written;
};

// Bit i set where (in[i] & mask) == value, for the block at in.
unsigned BytesMatching(const unsigned char* in, unsigned char mask, unsigned char value)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i masked = _mm_and_si128(bytes, _mm_set1_epi8(char(mask)));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(masked, _mm_set1_epi8(char(value)))));
#else
    unsigned matching = 0;
    for (int i = 0; i < BlockSize; ++i)
        matching |= unsigned((in[i] & mask) == value) << i;
    return matching;
#endif
}

// Bit i set where in[i] is within [low, high], both 80–FF, for the block at in.
unsigned BytesIn(const unsigned char* in, unsigned char low, unsigned char high)
{
#if defined(__SSE2__)
    // Signed comparisons on values shifted by 80 compare them unsigned.
    const __m128i shifted
        = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), _mm_set1_epi8(char(0x80)));
    const __m128i above = _mm_cmpgt_epi8(shifted, _mm_set1_epi8(char((low - 1) ^ 0x80)));
    const __m128i below = _mm_cmplt_epi8(shifted, _mm_set1_epi8(char((high + 1) ^ 0x80)));
    return unsigned(_mm_movemask_epi8(_mm_and_si128(above, below)));
#else
    unsigned within = 0;
    for (int i = 0; i < BlockSize; ++i)
        within |= unsigned(in[i] >= low && in[i] <= high) << i;
    return within;
#endif
}

// Bit i set for a byte of 80–FF at in[i], for the block at in.
unsigned HighBytes(const unsigned char* in)
{
    return BytesMatching(in, 0x80, 0x80);
}

// The block at in as characters, when it is ASCII; nothing read otherwise.
TUnitRead CopyAsciiBlock(const unsigned char* in, char16_t* out)
{
    if (HighBytes(in) != 0)
        return {0, 0};
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
#else
    std::copy(in, in + BlockSize, out);
#endif
    return {BlockSize, BlockSize};
}

// decodeBlock(in, out) decodes the BlockSize bytes at in, with two more bytes readable after
// them, when it can do so quickly, or reads nothing; decodeUnit(in, end, out) decodes one
// unit. Each writes at most as many characters as it reads bytes.
template <typename DecodeBlock, typename DecodeUnit>
std::size_t Decode(std::string_view bytes, char16_t* const start, DecodeBlock decodeBlock, DecodeUnit decodeUnit)
{
    const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = in + bytes.size();
    char16_t* out = start;
    const auto unit = [&] {
        const auto [read, written] = decodeUnit(in, end, out);
        in += read;
        out += written;
    };
    while (end - in >= BlockSize + 2) {
        const auto [read, written] = decodeBlock(in, out);
        in += read;
        out += written;
        if (read > 0)
            continue;
        for (const unsigned char* const blockEnd = in + BlockSize; in < blockEnd;)
            unit();
    }
    while (in != end)
        unit();
    return std::size_t(out - start);
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

bool IsSurrogate(char32_t code)
{
    return code >= 0xD800 && code <= 0xDFFF;
}

// Case by case rather than a loop over the length, and inlined: this runs once for every
// character decoded.
[[gnu::always_inline]] inline std::optional<TUtf8Sequence> SequenceAt(const unsigned char* in, const unsigned char* end)
{
    const unsigned char lead = in[0];
    const std::ptrdiff_t left = end - in;
    if (lead < AsciiEnd)
        return TUtf8Sequence{lead, 1};
    if (lead < 0xC2) // a continuation byte, or the start of an overlong form
        return std::nullopt;
    if (lead < 0xE0) {
        if (left < 2 || !IsContinuation(in[1]))
            return std::nullopt;
        return TUtf8Sequence{char32_t(lead & 0x1F) << 6 | (in[1] & 0x3F), 2};
    }
    if (lead < 0xF0) {
        if (left < 3 || !IsContinuation(in[1]) || !IsContinuation(in[2]))
            return std::nullopt;
        const char32_t code = char32_t(lead & 0x0F) << 12 | char32_t(in[1] & 0x3F) << 6 | (in[2] & 0x3F);
        if (code < 0x800 || IsSurrogate(code))
            return std::nullopt;
        return TUtf8Sequence{code, 3};
    }
    if (lead < 0xF5) {
        if (left < 4 || !IsContinuation(in[1]) || !IsContinuation(in[2]) || !IsContinuation(in[3]))
            return std::nullopt;
        const char32_t code
            = char32_t(lead & 0x07) << 18 | char32_t(in[1] & 0x3F) << 12 | char32_t(in[2] & 0x3F) << 6 | (in[3] & 0x3F);
        if (code < 0x10000 || code > 0x10FFFF)
            return std::nullopt;
        return TUtf8Sequence{code, 4};
    }
    return std::nullopt;
}

// Whether one of the `count` characters at out, at most BlockSize, is NoPair; BlockSize
// characters must be there to read.
bool HasNoPair(const char16_t* out, int count)
{
#if defined(__SSE2__)
    const __m128i noPair = _mm_set1_epi16(short(TCp949Table::NoPair));
    const __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out)), noPair);
    const __m128i high = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + 8)), noPair);
    const unsigned found = unsigned(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    return (found & ((1u << count) - 1)) != 0;
#else
    return std::find(out, out + count, TCp949Table::NoPair) != out + count;
#endif
}

// Writes the character of every place of the block and moves on only where a unit starts
// (a bit of starts): a fixed number of steps, so no branch on the text. Returns the number
// of characters written.
template <class CharacterAt>
[[gnu::always_inline]] inline int WriteUnitStarts(unsigned starts, char16_t* out, CharacterAt characterAt)
{
    char16_t* next = out;
    for (int at = 0; at < BlockSize; ++at) {
        *next = characterAt(at);
        next += (starts >> at) & 1;
    }
    return int(next - out);
}

// A block of Korean text where every byte of 80–FF pairs with the next: where the units start
// follows from where the runs of such bytes start, so that the loop over the units has no
// branch that depends on the text. Reads nothing when a byte of 80–FF comes before an ASCII
// byte or forms no pair with the next.
TUnitRead DecodeCp949Block(const TCp949Table& table, const unsigned char* in, char16_t* out)
{
    const unsigned high = HighBytes(in);
    if (high == 0)
        return CopyAsciiBlock(in, out);
    constexpr unsigned even = 0x5555;
    constexpr unsigned lastByte = 1u << (BlockSize - 1);
    // Adding a run's first bit carries through the run and clears it: done for the runs that
    // start at an even place, it tells them from those that start at an odd one.
    const unsigned runStarts = high & ~(high << 1);
    const unsigned evenRunsCleared = high + (runStarts & even);
    const unsigned leads = (high & ~evenRunsCleared & even) | (high & evenRunsCleared & ~even);
    const unsigned runEnds = high & ~(high >> 1);
    if ((leads & runEnds & ~lastByte) != 0)
        return {0, 0};
    const int read = (leads & lastByte) != 0 ? BlockSize - 1 : BlockSize; // a pair across the end waits
    const unsigned starts = (~high | leads) & ((1u << read) - 1);
    const int written = WriteUnitStarts(starts, out, [&](int at) { return table.Unit(in + at); });
    const bool common = table.CommonPairsWhole() && BytesIn(in, 0xA1, 0xFE) == high;
    if (!common && HasNoPair(out, written))
        return {0, 0};
    return {read, written};
}

// The character that would start at each place of the block: its byte when ASCII, else the
// three-byte sequence from there. Two more bytes must be there to read.
void ThreeByteCandidates(const unsigned char* in, char16_t* candidates)
{
#if defined(__SSE2__)
    const auto load = [in](int offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + offset)); };
    const __m128i first = load(0);
    const __m128i second = load(1);
    const __m128i third = load(2);
    const __m128i zero = _mm_setzero_si128();
    const auto half = [&](auto widen, char16_t* to) {
        const __m128i lead = widen(first, zero);
        const __m128i code
            = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(lead, _mm_set1_epi16(0x0F)), 12),
                               _mm_slli_epi16(_mm_and_si128(widen(second, zero), _mm_set1_epi16(0x3F)), 6)),
                _mm_and_si128(widen(third, zero), _mm_set1_epi16(0x3F)));
        const __m128i isLead = _mm_cmpgt_epi16(lead, _mm_set1_epi16(0x7F));
        const __m128i chosen = _mm_or_si128(_mm_and_si128(isLead, code), _mm_andnot_si128(isLead, lead));
        _mm_store_si128(reinterpret_cast<__m128i*>(to), chosen);
    };
    half([](__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }, candidates);
    half([](__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }, candidates + 8);
#else
    for (int at = 0; at < BlockSize; ++at) {
        const unsigned lead = in[at];
        candidates[at] = lead < AsciiEnd
            ? char16_t(lead)
            : char16_t((lead & 0x0F) << 12 | (in[at + 1] & 0x3Fu) << 6 | (in[at + 2] & 0x3Fu));
    }
#endif
}

// A block of ASCII and three-byte sequences, as Korean, Chinese and Japanese text is made of:
// decoded without branches on the text, as DecodeCp949Block. Reads nothing when a byte
// belongs to no such sequence or a sequence is no valid one.
TUnitRead DecodeUtf8Block(const unsigned char* in, char16_t* out)
{
    const unsigned high = HighBytes(in);
    if (high == 0)
        return CopyAsciiBlock(in, out);
    const unsigned leads = BytesMatching(in, 0xF0, 0xE0);
    const unsigned continuations = BytesMatching(in, 0xC0, 0x80);
    // A sequence across the end waits for the next block.
    const unsigned cut = leads & (0x3u << (BlockSize - 2));
    const int read = cut != 0 ? std::countr_zero(cut) : BlockSize;
    const unsigned inBlock = (1u << read) - 1;
    // The sequences read start before the cut, but their continuations may lie at or after
    // it (a lead at place 13 has them at 14 and 15): each is checked wherever it falls.
    const unsigned leadsRead = leads & inBlock;
    const unsigned wanted = leadsRead << 1 | leadsRead << 2;
    // After E0 only A0–BF, after ED only 80–9F: no shorter form, no surrogate.
    const unsigned upperContinuations = BytesMatching(in, 0xE0, 0xA0);
    const unsigned shortestFormMissed = ((BytesMatching(in, 0xFF, 0xE0) & leadsRead) << 1) & ~upperContinuations;
    const unsigned surrogates = ((BytesMatching(in, 0xFF, 0xED) & leadsRead) << 1) & upperContinuations;
    if ((high & inBlock) != ((leads | continuations) & inBlock) || (continuations & inBlock) != (wanted & inBlock)
        || (wanted & ~continuations) != 0 || (shortestFormMissed | surrogates) != 0)
        return {0, 0};
    alignas(16) char16_t candidates[BlockSize];
    ThreeByteCandidates(in, candidates);
    const unsigned starts = (~high | leads) & inBlock;
    return {read, WriteUnitStarts(starts, out, [&](int at) { return candidates[at]; })};
}

// One UTF-8 sequence from a byte of 80–FF, as the common decoders read it: a sequence that is not complete
// and valid makes its first byte U+FFFD, and the next byte starts afresh.
TUnitRead DecodeUtf8Unit(const unsigned char* in, const unsigned char* end, char16_t* out)
{
    const std::optional<TUtf8Sequence> sequence = SequenceAt(in, end);
    if (!sequence) {
        out[0] = Replacement;
        return {1, 1};
    }
    if (sequence->code > 0xFFFF) {
        out[0] = char16_t(0xD7C0 + (sequence->code >> 10));
        out[1] = char16_t(0xDC00 | (sequence->code & 0x3FF));
        return {4, 2};
    }
    out[0] = char16_t(sequence->code);
    return {sequence->length, 1};
}

// The characters that decodeInto(bytes, out) writes, at most one for each byte.
template <typename DecodeInto>
std::u16string DecodeToText(std::string_view bytes, DecodeInto decodeInto)
{
    std::u16string text;
    // Not cleared first, and hinted before the first write to the memory.
    text.resize_and_overwrite(bytes.size(), [&](char16_t* out, std::size_t size) {
        PreferHugePages(out, size * sizeof(char16_t));
        return decodeInto(bytes, out);
    });
    return text;
}

} // namespace

std::size_t DecodeCp949Into(std::string_view bytes, char16_t* out)
{
    if (bytes.empty()) // the reading of a text without bytes beyond ASCII: no table built for it
        return 0;
    const TCp949Table& table = TCp949Table::Shared();
    const auto block = [&table](const unsigned char* in, char16_t* out) { return DecodeCp949Block(table, in, out); };
    return Decode(bytes, out, block, [&table](const unsigned char* in, const unsigned char* end, char16_t* out) {
        const char16_t pair = in[0] >= AsciiEnd && end - in >= 2 ? table.Unit(in) : TCp949Table::NoPair;
        if (pair != TCp949Table::NoPair) {
            out[0] = pair;
            return TUnitRead{2, 1};
        }
        out[0] = table.Single(in[0]);
        return TUnitRead{1, 1};
    });
}

std::size_t DecodeUtf8Into(std::string_view bytes, char16_t* out)
{
    // Lambdas rather than the functions themselves, so that the calls are inlined.
    return Decode(
        bytes, out, [](const unsigned char* in, char16_t* out) { return DecodeUtf8Block(in, out); },
        [](const unsigned char* in, const unsigned char* end, char16_t* out) { return DecodeUtf8Unit(in, end, out); });
}

std::u16string DecodeCp949(std::string_view bytes)
{
    return DecodeToText(bytes, DecodeCp949Into);
}

std::u16string DecodeUtf8(std::string_view bytes)
{
    return DecodeToText(bytes, DecodeUtf8Into);
}

std::optional<TUtf8Sequence> ReadUtf8Sequence(const unsigned char* in, const unsigned char* end)
{
    return SequenceAt(in, end);
}

const unsigned char* SkipAscii(const unsigned char* in, const unsigned char* end)
{
    for (; end - in >= BlockSize; in += BlockSize) {
        if (const unsigned high = HighBytes(in))
            return in + std::countr_zero(high);
    }
    while (in != end && *in < AsciiEnd)
        ++in;
    return in;
}

} // namespace kelvo::documents
