#include "TextDecoders.h"
#include "MemoryHints.h"
#include "TextEncoding.h"

#include <array>
#include <bit>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo::documents {

namespace {

constexpr char16_t Replacement = u'\uFFFD';
constexpr int AsciiEnd = 0x80;

// What ICU makes of every byte and of every byte pair that starts with a byte of 80–FF.
class Cp949Table {
public:
    // Not a character: the pair is no unit, so its first byte stands alone and the second
    // is read again. U+FFFF is no character of code page 949.
    static constexpr char16_t NoPair = u'\uFFFF';

    char16_t single(uchar byte) const { return m_single[byte]; }
    char16_t pair(uchar lead, uchar trail) const { return m_pairs[(lead - AsciiEnd) << 8 | trail]; }

    // Nothing when the library decodes in some way this table cannot hold.
    static std::unique_ptr<const Cp949Table> FromLibrary();

private:
    bool readSingles(QStringDecoder& decoder);
    bool readPairs(QStringDecoder& decoder, uchar lead);

    std::array<char16_t, 256> m_single{};
    std::array<char16_t, 128 * 256> m_pairs{};
};

// A byte that can be no trail byte, put after each probe so that the decoder ends it.
uchar Separator(uchar probed)
{
    return probed == '\n' ? '\r' : '\n';
}

std::unique_ptr<const Cp949Table> Cp949Table::FromLibrary()
{
    auto table = std::make_unique<Cp949Table>();
    QStringDecoder decoder = CodePageDecoder(949);
    if (!table->readSingles(decoder))
        return nullptr;
    for (int lead = AsciiEnd; lead <= 0xFF; ++lead) {
        if (!table->readPairs(decoder, uchar(lead)))
            return nullptr;
    }
    return table;
}

bool Cp949Table::readSingles(QStringDecoder& decoder)
{
    for (int byte = 0; byte <= 0xFF; ++byte) {
        const char probe[] = {char(byte), char(Separator(uchar(byte)))};
        const QString text = decoder.decode(QByteArrayView(probe, 2));
        if (text.size() != 2 || text[1] != QChar(Separator(uchar(byte))))
            return false;
        m_single[byte] = text[0].unicode();
    }
    for (int byte = 0; byte < AsciiEnd; ++byte) {
        if (m_single[byte] != byte)
            return false;
    }
    return true;
}

// Decodes LEAD TRAIL SEPARATOR for every trail in one go: each gives one character and the
// separator when the two bytes are one unit, else the lead's character, the trail's and the
// separator.
bool Cp949Table::readPairs(QStringDecoder& decoder, uchar lead)
{
    QByteArray probes;
    for (int trail = 0; trail <= 0xFF; ++trail)
        probes.append(char(lead)).append(char(trail)).append(char(Separator(uchar(trail))));
    const QString text = decoder.decode(probes);
    qsizetype at = 0;
    const auto next = [&] { return at < text.size() ? text[at++].unicode() : char16_t(0); };
    for (int trail = 0; trail <= 0xFF; ++trail) {
        const char16_t separator = Separator(uchar(trail));
        const char16_t first = next();
        const char16_t second = next();
        if (QChar::isSurrogate(first) || first == NoPair)
            return false;
        char16_t& entry = m_pairs[(lead - AsciiEnd) << 8 | trail];
        if (second == separator)
            entry = first;
        else if (first == m_single[lead] && second == m_single[trail] && next() == separator)
            entry = NoPair;
        else
            return false;
    }
    return at == text.size();
}

const Cp949Table* SharedCp949Table()
{
    static const std::unique_ptr<const Cp949Table> table = Cp949Table::FromLibrary();
    return table.get();
}

// Copies the ASCII bytes at the start of [in, in + 16) as characters and tells how many there
// were; the 16 bytes and as many characters must be there to read and write.
int CopyAsciiBlock(const uchar* in, char16_t* out)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
    const unsigned high = unsigned(_mm_movemask_epi8(bytes));
    return high == 0 ? 16 : std::countr_zero(high);
#else
    int n = 0;
    while (n < 16 && in[n] < AsciiEnd) {
        out[n] = in[n];
        ++n;
    }
    return n;
#endif
}

// Runs decodeUnit for every unit that does not start with an ASCII byte. decodeUnit(in, end,
// out) writes the unit's characters, at most as many as it reads bytes, and returns the
// bytes it read.
template <typename DecodeUnit>
QString Decode(QByteArrayView bytes, DecodeUnit decodeUnit)
{
    QString text(bytes.size(), Qt::Uninitialized);
    PreferHugePages(text.data(), std::size_t(text.size()) * sizeof(char16_t));
    const uchar* in = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = in + bytes.size();
    char16_t* const start = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = start;
    while (in != end) {
        if (end - in >= 16) {
            const int ascii = CopyAsciiBlock(in, out);
            in += ascii;
            out += ascii;
            if (ascii == 16)
                continue;
        } else if (*in < AsciiEnd) {
            *out++ = *in++;
            continue;
        }
        // Words of a script beyond ASCII come in runs.
        do {
            const auto [read, written] = decodeUnit(in, end, out);
            in += read;
            out += written;
        } while (in != end && *in >= AsciiEnd);
    }
    text.truncate(out - start);
    return text;
}

struct UnitRead {
    int read;
    int written;
};

bool IsContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

bool IsSurrogate(char32_t code)
{
    return code >= 0xD800 && code <= 0xDFFF;
}

// Case by case rather than a loop over the length, and inlined: this runs once for every
// character decoded.
Q_ALWAYS_INLINE std::optional<Utf8Sequence> SequenceAt(const uchar* in, const uchar* end)
{
    const uchar lead = in[0];
    const qsizetype left = end - in;
    if (lead < AsciiEnd)
        return Utf8Sequence{lead, 1};
    if (lead < 0xC2) // a continuation byte, or the start of an overlong form
        return std::nullopt;
    if (lead < 0xE0) {
        if (left < 2 || !IsContinuation(in[1]))
            return std::nullopt;
        return Utf8Sequence{char32_t(lead & 0x1F) << 6 | (in[1] & 0x3F), 2};
    }
    if (lead < 0xF0) {
        if (left < 3 || !IsContinuation(in[1]) || !IsContinuation(in[2]))
            return std::nullopt;
        const char32_t code = char32_t(lead & 0x0F) << 12 | char32_t(in[1] & 0x3F) << 6 | (in[2] & 0x3F);
        if (code < 0x800 || IsSurrogate(code))
            return std::nullopt;
        return Utf8Sequence{code, 3};
    }
    if (lead < 0xF5) {
        if (left < 4 || !IsContinuation(in[1]) || !IsContinuation(in[2]) || !IsContinuation(in[3]))
            return std::nullopt;
        const char32_t code = char32_t(lead & 0x07) << 18 | char32_t(in[1] & 0x3F) << 12
                              | char32_t(in[2] & 0x3F) << 6 | (in[3] & 0x3F);
        if (code < 0x10000 || code > 0x10FFFF)
            return std::nullopt;
        return Utf8Sequence{code, 4};
    }
    return std::nullopt;
}

// One UTF-8 sequence from a byte of 80–FF, as Qt reads it: a sequence that is not complete
// and valid makes its first byte U+FFFD, and the next byte starts afresh.
UnitRead DecodeUtf8Unit(const uchar* in, const uchar* end, char16_t* out)
{
    const std::optional<Utf8Sequence> sequence = SequenceAt(in, end);
    if (!sequence) {
        out[0] = Replacement;
        return {1, 1};
    }
    if (sequence->code > 0xFFFF) {
        out[0] = QChar::highSurrogate(sequence->code);
        out[1] = QChar::lowSurrogate(sequence->code);
        return {4, 2};
    }
    out[0] = char16_t(sequence->code);
    return {sequence->length, 1};
}

} // namespace

QString DecodeCp949(QByteArrayView bytes)
{
    const Cp949Table* table = SharedCp949Table();
    if (!table) {
        QStringDecoder decoder = CodePageDecoder(949);
        return DecodeComplete(decoder, bytes);
    }
    return Decode(bytes, [table](const uchar* in, const uchar* end, char16_t* out) {
        const char16_t unit = end - in >= 2 ? table->pair(in[0], in[1]) : Cp949Table::NoPair;
        if (unit != Cp949Table::NoPair) {
            out[0] = unit;
            return UnitRead{2, 1};
        }
        out[0] = table->single(in[0]);
        return UnitRead{1, 1};
    });
}

QString DecodeUtf8(QByteArrayView bytes)
{
    // A lambda rather than the function itself, so that the call is inlined.
    return Decode(bytes, [](const uchar* in, const uchar* end, char16_t* out) { return DecodeUtf8Unit(in, end, out); });
}

std::optional<Utf8Sequence> ReadUtf8Sequence(const uchar* in, const uchar* end)
{
    return SequenceAt(in, end);
}

const uchar* SkipAscii(const uchar* in, const uchar* end)
{
#if defined(__SSE2__)
    for (; end - in >= 16; in += 16) {
        const unsigned high = unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))));
        if (high != 0)
            return in + std::countr_zero(high);
    }
#endif
    while (in != end && *in < AsciiEnd)
        ++in;
    return in;
}

} // namespace kelvo::documents
