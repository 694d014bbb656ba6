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

// Where the characters of a text in a language that the reader is for lie: ASCII, Latin,
// Greek, Cyrillic, punctuation and symbols, CJK symbols, Kana, Hangul letters, CJK
// ideographs, Hangul syllables, fullwidth forms.
bool IsInCommonScript(char32_t c)
{
    struct Range {
        char32_t first, last;
    };
    static constexpr Range Ranges[] = {{0x20, 0x7E},     {0xA0, 0x24F},    {0x370, 0x4FF},
                                       {0x2000, 0x27BF}, {0x3000, 0x9FFF}, {0xAC00, 0xD7A3},
                                       {0xF900, 0xFAFF}, {0xFF00, 0xFFEF}};
    return std::any_of(std::begin(Ranges), std::end(Ranges),
                       [c](Range r) { return c >= r.first && c <= r.last; });
}

// Space and line breaks: in UTF-16 each is a unit with a NUL byte, in the byte order's place.
bool IsSpaceOrBreak(char32_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// A character that text holds: no control but tab, line breaks and form feed; no noncharacter,
// private-use or unassigned code point.
bool IsTextCharacter(char32_t c)
{
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
    const QChar::Category category = QChar::category(c);
    return !QChar::isNonCharacter(c) && category != QChar::Other_Control && category != QChar::Other_PrivateUse
        && category != QChar::Other_NotAssigned;
}

// UTF-16 in the byte order that has few NUL high bytes (Korean, Chinese, Japanese): every
// unit is part of a text character (surrogates paired, one cut off at the sample's end
// excepted), seven characters in eight lie in the common scripts, and spaces and line breaks
// are units: more of them than other units whose low byte is a space or a line feed. Text in
// one or two bytes a character has its spaces and line feeds as single bytes, which pair up
// with their neighbours (a NUL here and there makes a few units of them); binary data breaks
// the first rule within a few units. Read in the wrong byte order, spaces and line breaks
// become U+2000, U+0900, U+0A00 and U+0D00.
bool ReadsAsUtf16Text(QByteArrayView sample, QStringConverter::Encoding byteOrder)
{
    const int high = byteOrder == QStringConverter::Utf16LE ? 1 : 0;
    const auto unitAt = [&](qsizetype i) {
        return char16_t(uchar(sample[i + high]) << 8 | uchar(sample[i + 1 - high]));
    };
    qsizetype characters = 0;
    qsizetype common = 0;
    qsizetype blanks = 0;      // spaces and line breaks
    qsizetype strayBlanks = 0; // other units with a low byte of a space or a line feed
    for (qsizetype i = 0; i < sample.size(); i += 2) {
        char32_t c = unitAt(i);
        strayBlanks += !IsSpaceOrBreak(c) && (uchar(c) == ' ' || uchar(c) == '\n');
        if (QChar::isLowSurrogate(c))
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 2 == sample.size())
                break;
            const char16_t low = unitAt(i + 2);
            if (!QChar::isLowSurrogate(low))
                return false;
            c = QChar::surrogateToUcs4(char16_t(c), low);
            i += 2;
        }
        if (!IsTextCharacter(c))
            return false;
        ++characters;
        common += IsInCommonScript(c) || IsSpaceOrBreak(c);
        blanks += IsSpaceOrBreak(c);
    }
    return blanks > strayBlanks && 8 * common >= 7 * characters;
}

} // namespace

std::optional<QStringConverter::Encoding> Utf16ByteOrder(QByteArrayView bytes)
{
    const QByteArrayView sample = bytes.first(std::min(bytes.size(), SampleSize) & ~qsizetype(1));
    std::array<qsizetype, 2> nuls{}; // at even and at odd offsets
    for (qsizetype i = 0; i < sample.size(); ++i)
        nuls[i & 1] += sample[i] == 0;
    if (nuls[0] + nuls[1] == 0)
        return std::nullopt; // text in one or two bytes a character has no NUL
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
    // Korean, Chinese or Japanese has few NUL high bytes; it is told by reading it.
    for (const auto byteOrder : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        if (ReadsAsUtf16Text(sample, byteOrder))
            return byteOrder;
    }
    return std::nullopt;
}

TextEncoding ByteTextEncoding(QByteArrayView bytes)
{
    const bool utf8 = bytes.size() > SampleSize ? StartsAsUtf8(bytes) : bytes.isValidUtf8() && !IsDisguisedCp949(bytes);
    return utf8 ? TextEncoding::Utf8 : TextEncoding::Cp949;
}

} // namespace kelvo::documents
