#include "EncodingGuess.h"
#include "TextDecoders.h"

#include <algorithm>
#include <array>

namespace kelvo::documents {

namespace {

// Both statistics are taken on the text's start: a text in UTF-16 shows it from its first
// characters on, and only a short text can pass for UTF-8 by chance (below).
constexpr qsizetype SampleSize = 64 * 1024;
// Korean in code page 949 holds a sequence that is no UTF-8 within its first few syllables.
constexpr int CharactersToTell = 1024;

bool IsAsciiLetter(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A syllable of code page 949 that is also a valid two-byte UTF-8 character: lead byte
// C2–C8, trail byte A1–BF (217 of the 2,350 common syllables: 징, 책, 처, 치, 크, 특, 표, 호, ...).
bool IsAmbiguousPair(uchar lead, uchar trail)
{
    return lead >= 0xC2 && lead <= 0xC8 && trail >= 0xA1 && trail <= 0xBF;
}

// Words (runs of ASCII letters and two-byte characters) by what they are made of.
struct WordCounts {
    int ascii = 0;  // ASCII letters only
    int korean = 0; // two-byte characters only: Hangul syllables in the code-page-949 reading
    int mixed = 0;  // both: in the UTF-8 reading, a Latin word with accented letters
};

// The words of a valid UTF-8 text made of ASCII and ambiguous pairs only; nothing when it
// holds any other character, which settles it as UTF-8.
std::optional<WordCounts> CountAmbiguousWords(QByteArrayView bytes)
{
    WordCounts counts;
    bool hasAscii = false;
    bool hasPair = false;
    const auto endWord = [&] {
        if (hasAscii && hasPair)
            ++counts.mixed;
        else if (hasPair)
            ++counts.korean;
        else if (hasAscii)
            ++counts.ascii;
        hasAscii = hasPair = false;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        if (c >= 0x80) {
            if (i + 1 == bytes.size() || !IsAmbiguousPair(c, uchar(bytes[i + 1])))
                return std::nullopt;
            hasPair = true;
            ++i;
        } else if (IsAsciiLetter(c)) {
            hasAscii = true;
        } else {
            endWord();
        }
    }
    endWord();
    return counts;
}

// A valid UTF-8 text that is code page 949 in disguise. Read as UTF-8, an ambiguous pair is
// U+00A1–U+023F: a Latin-1 sign, an accented small letter (é, ï, ö, ...) or a rare letter of
// Latin Extended. Genuine UTF-8 has those inside words of ASCII letters (café, résumé) or
// among ASCII words (£5, © 2024 Name); Korean has its syllables in words of their own, now and
// then beside a Latin name (PGP 키). Korean prose has one ambiguous syllable in twenty, so a
// Korean text of more than a line or two holds another syllable and is no valid UTF-8: a text
// beyond the sample is UTF-8 unread. The rule: Korean words outweigh the others, an ASCII
// word counting half a Korean word and a mixed word four.
bool IsDisguisedCp949(QByteArrayView bytes)
{
    const std::optional<WordCounts> words = CountAmbiguousWords(bytes);
    return words && 2 * words->korean > words->ascii + 8 * words->mixed;
}

// A long text is UTF-8 when its first characters beyond ASCII are; checking every byte would
// cost about as much as reading the file.
bool StartsAsUtf8(QByteArrayView bytes)
{
    const uchar* in = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = in + bytes.size();
    for (int seen = 0; seen < CharactersToTell; ++seen) {
        in = SkipAscii(in, end);
        if (in == end)
            return true;
        const std::optional<Utf8Sequence> sequence = ReadUtf8Sequence(in, end);
        if (!sequence)
            return false;
        in += sequence->length;
    }
    return true;
}

} // namespace

std::optional<QStringConverter::Encoding> Utf16ByteOrder(QByteArrayView bytes)
{
    const QByteArrayView sample = bytes.first(std::min(bytes.size(), SampleSize) & ~qsizetype(1));
    std::array<qsizetype, 2> nuls{}; // at even and at odd offsets
    for (qsizetype i = 0; i < sample.size(); ++i)
        nuls[i & 1] += sample[i] == 0;
    // Mostly: more than half of the code units have a NUL high byte, and the low bytes are
    // NUL at most a quarter as often (Hangul has 가, 대, 발, ... at U+xx00). Text with NULs
    // here and there, or binary data with NULs in both places, is neither.
    const qsizetype units = sample.size() / 2;
    const auto highBytesAt = [&](int parity) {
        return 2 * nuls[parity] > units && 4 * nuls[1 - parity] <= nuls[parity];
    };
    if (highBytesAt(1))
        return QStringConverter::Utf16LE;
    if (highBytesAt(0))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

TextEncoding ByteTextEncoding(QByteArrayView bytes)
{
    const bool utf8 = bytes.size() > SampleSize ? StartsAsUtf8(bytes) : bytes.isValidUtf8() && !IsDisguisedCp949(bytes);
    return utf8 ? TextEncoding::Utf8 : TextEncoding::Cp949;
}

} // namespace kelvo::documents
