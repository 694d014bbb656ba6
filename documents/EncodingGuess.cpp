#include "EncodingGuess.h"
#include "EncodingModel.h"
#include "TextCharacterStarts.h"
#include "TextDecoders.h"
#include "TextEncoding.h"

#include <algorithm>
#include <array>
#include <string>

namespace kelvo::documents {

namespace {

// Bytes beyond ASCII that decide between UTF-8 and code page 949: a thousand characters or
// so, of which a few that are no UTF-8 settle a Korean text, and the rest a UTF-8 one with a
// damaged byte here and there.
constexpr std::size_t HighBytesToTell = 2048;
// Context kept in front of the first byte beyond ASCII, for the place in its word.
constexpr std::size_t ContextBytes = 32;
// UTF-16's high bytes are counted in the first Utf16SampleSize bytes, and its characters read in
// the first Utf16BytesToRead.
constexpr std::size_t Utf16BytesToRead = 4096;
// How much likelier, in quarter bits, a text valid as UTF-8 is UTF-8 than code page 949 before
// its characters are read (64 to 1): nowadays most texts are UTF-8, and a sign or accented
// letter standing by itself among ASCII words ("© 2024", "â 2024 Kelvo") is about as odd in
// Western text as the syllable it would be in Korean text.
constexpr std::int64_t Utf8Prior = 24;
// How much likelier, in quarter bits, text with few NULs or none is of one or two bytes a
// character than UTF-16 without a mark (2^24 to 1): such UTF-16 is rare, and two bytes of a
// syllable ("똠") read as a CJK ideograph (掌) as well.
constexpr std::int64_t Utf16Prior = 96;

bool IsHigh(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

// Where both readings begin a character: at an ASCII byte that is no letter, since a
// code-page-949 pair may end in an ASCII letter.
bool BeginsCharacter(char c)
{
    return static_cast<unsigned char>(c) < 0x41;
}

// The text without a character cut off at its end, whose bytes the reading lacks.
std::string_view WithoutCutOff(std::string_view text, TTextEncoding encoding)
{
    return text.substr(0, CompleteCharactersEnd(text, encoding));
}

// Costed this much at a time, at least, so that a sample's pieces stay small.
constexpr std::size_t PieceBytes = 64 * 1024;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Where the sample's costs may be cut: at an ASCII byte that is no space or tab and a character by
// itself in both readings, since no code-page-949 pair ends in it (a byte below 0x40, which no
// pair takes as its second, or one after ASCII). A character beyond ASCII on either side finds
// it, or something nearer, as its neighbour on that side.
bool IsCut(std::string_view bytes, std::size_t at)
{
    const auto c = static_cast<unsigned char>(bytes[at]);
    return c < 0x80 && !IsBlank(char(c)) && (c < 0x40 || !IsHigh(bytes[at - 1]));
}

// The part of the text that tells its encoding: from a little before its first byte beyond
// ASCII to where HighBytesToTell such bytes have been seen and a character begins.
struct TSample {
    std::string_view bytes;
    bool atEnd = false;  // reaching the text's end
    bool cutOff = false; // where a character may be cut off: at the text's end, or inside a long stretch without ASCII
};

TSample SampleOf(std::string_view text)
{
    const auto high = std::find_if(text.begin(), text.end(), IsHigh);
    if (high == text.end())
        return {};
    // What precedes the first byte beyond ASCII is ASCII: a character a byte in either reading.
    const std::size_t first = std::size_t(high - text.begin());
    const std::size_t begin = first - std::min(first, ContextBytes);
    const std::optional<std::size_t> end = TSampleEnd().FindIn(text.substr(first));
    if (!end)
        return {text.substr(begin), true, true};
    const std::size_t stop = first + *end;
    return {text.substr(begin, stop - begin), false, !BeginsCharacter(text[stop])};
}

std::int64_t ReadingCost(std::string_view bytes, TTextEncoding encoding)
{
    const auto text = DecodeText(bytes, encoding);
    return TextCost({reinterpret_cast<const char16_t*>(text.data()), std::size_t(text.size())});
}

// The cheaper of the readings one or two bytes a character.
std::int64_t ByteReadingCost(std::string_view bytes)
{
    return std::min(ReadingCost(bytes, TTextEncoding::Utf8), ReadingCost(bytes, TTextEncoding::Cp949));
}

std::u16string Utf16Units(std::string_view bytes, std::endian byteOrder)
{
    const int high = byteOrder == std::endian::little ? 1 : 0;
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = char16_t(
            static_cast<unsigned char>(bytes[2 * i + high]) << 8 | static_cast<unsigned char>(bytes[2 * i + 1 - high]));
    }
    return units;
}

// Units that text holds: no control but tab, line breaks and form feed, surrogates in pairs
// (one cut off at the end excepted), no noncharacter U+FFFE or U+FFFF.
bool AreTextUnits(std::u16string_view units)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f') || u >= 0xFFFE)
            return false;
        if (u >= 0xDC00 && u <= 0xDFFF)
            return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 == units.size())
                break;
            if (units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}

// Text of the languages the model knows, seven characters in eight at least: bytes that are
// no UTF-16 read as characters of every script, and of none for long.
bool IsFamiliar(std::u16string_view text)
{
    const TStrangers strangers = StrangersIn(text);
    return 8 * strangers.strange <= strangers.characters;
}

} // namespace

std::optional<std::endian> Utf16ByteOrder(std::string_view bytes)
{
    return Utf16ByteOrder(bytes.substr(0, Utf16SampleSize), bytes.size());
}

std::optional<std::endian> Utf16ByteOrder(std::string_view start, std::uint64_t size)
{
    const std::string_view sample = start.substr(0, std::min(start.size(), Utf16SampleSize) & ~std::size_t(1));
    std::array<std::size_t, 2> nuls{}; // at even and at odd offsets
    if (std::find(sample.begin(), sample.end(), '\0') != sample.end()) {
        for (std::size_t i = 0; i < sample.size(); ++i)
            nuls[i & 1] += sample[i] == '\0';
    }
    // Mostly: more than half of the code units have a NUL high byte, and the low bytes are
    // NUL at most a quarter as often (Hangul has 가, 대, 발, ... at U+xx00).
    const std::size_t units = sample.size() / 2;
    const auto highBytesAt
        = [&](int parity) { return 2 * nuls[parity] > units && 4 * nuls[1 - parity] <= nuls[parity]; };
    if (highBytesAt(1))
        return std::endian::little;
    if (highBytesAt(0))
        return std::endian::big;
    // Korean, Chinese or Japanese has few NUL high bytes, or none: it is told by reading it;
    // without a NUL, UTF-16 is whole units.
    if (nuls[0] + nuls[1] == 0 && size % 2 != 0)
        return std::nullopt;
    const std::string_view read = sample.substr(0, std::min(sample.size(), Utf16BytesToRead));
    std::optional<std::endian> likeliest;
    std::int64_t leastCost = 0;
    for (const std::endian byteOrder : {std::endian::little, std::endian::big}) {
        const std::u16string text = Utf16Units(read, byteOrder);
        if (text.empty() || !AreTextUnits(text) || !IsFamiliar(text))
            continue;
        const std::int64_t cost = TextCost(text);
        if (!likeliest || cost < leastCost) {
            likeliest = byteOrder;
            leastCost = cost;
        }
    }
    if (likeliest && leastCost + Utf16Prior < ByteReadingCost(read))
        return likeliest;
    return std::nullopt;
}

bool EncodingSettledBy(std::string_view start)
{
    const TSample sample = SampleOf(start);
    return start.size() >= Utf16SampleSize && !sample.bytes.empty() && !sample.atEnd;
}

TTextEncoding ByteTextEncoding(std::string_view bytes)
{
    const TSample sample = SampleOf(bytes);
    // A character cut off at the end is no damage: each reading goes to its own last whole one.
    const std::string_view utf8 = sample.cutOff ? WithoutCutOff(sample.bytes, TTextEncoding::Utf8) : sample.bytes;
    const std::string_view cp949 = sample.cutOff ? WithoutCutOff(sample.bytes, TTextEncoding::Cp949) : sample.bytes;
    const bool isCp949 = ReadingCost(cp949, TTextEncoding::Cp949) + Utf8Prior < ReadingCost(utf8, TTextEncoding::Utf8);
    return isCp949 ? TTextEncoding::Cp949 : TTextEncoding::Utf8;
}

// Text without ASCII (Hangul syllables alone) may have no place where a character begins for as
// long as it goes on: the sample then ends a little further on, as if the text were cut off there.
std::optional<std::size_t> TSampleEnd::FindIn(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (FHighBytesSeen < HighBytesToTell)
            FHighBytesSeen += IsHigh(bytes[i]);
        else if (BeginsCharacter(bytes[i]) || FBytesPast++ == ContextBytes)
            return i;
    }
    return std::nullopt;
}

void TReadingCosts::Add(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::string_view chunk = bytes.substr(0, PieceBytes);
        bytes.remove_prefix(chunk.size());
        Hold(chunk);
        if (FPiece.size() >= PieceBytes)
            CostToLastCut();
    }
}

// A run of spaces and tabs tells the characters around it no more than its first byte does: the
// rest are costed as they come (ASCII costs the same in both readings, wherever it stands).
void TReadingCosts::Hold(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (!FPiece.empty() && IsBlank(FPiece.back())) {
            const std::string_view blanks
                = bytes.substr(0, std::size_t(std::find_if_not(bytes.begin(), bytes.end(), IsBlank) - bytes.begin()));
            const std::int64_t cost = ReadingCost(blanks, TTextEncoding::Utf8);
            FCp949 += cost;
            FUtf8 += cost;
            bytes.remove_prefix(blanks.size());
        }
        const auto blank = std::find_if(bytes.begin(), bytes.end(), IsBlank);
        const std::size_t upToBlank = std::size_t(blank - bytes.begin()) + (blank != bytes.end());
        FPiece.append(bytes.substr(0, upToBlank));
        bytes.remove_prefix(upToBlank);
    }
}

void TReadingCosts::CostToLastCut()
{
    std::size_t cut = FPiece.size() - 1;
    while (cut > 0 && !IsCut(FPiece, cut))
        --cut;
    if (cut == 0)
        return;
    // The cut ends this piece and starts the next, as the neighbour of the characters on both sides.
    const std::string_view piece = std::string_view(FPiece).substr(0, cut + 1);
    FCp949 += PieceCost(piece, TTextEncoding::Cp949);
    FUtf8 += PieceCost(piece, TTextEncoding::Utf8);
    FPiece.erase(0, cut);
    FAfterCut = true;
}

std::int64_t TReadingCosts::PieceCost(std::string_view piece, TTextEncoding encoding) const
{
    const std::int64_t costed = FAfterCut && !piece.empty() ? ReadingCost(piece.substr(0, 1), encoding) : 0;
    return ReadingCost(piece, encoding) - costed;
}

bool TReadingCosts::IsCp949(bool cutOff) const
{
    // The last piece starts with a character (a cut or the sample's start): a character cut off at
    // its end is told from its start.
    const std::string_view cp949 = cutOff ? WithoutCutOff(FPiece, TTextEncoding::Cp949) : std::string_view(FPiece);
    const std::string_view utf8 = cutOff ? WithoutCutOff(FPiece, TTextEncoding::Utf8) : std::string_view(FPiece);
    return FCp949 + PieceCost(cp949, TTextEncoding::Cp949) + Utf8Prior < FUtf8 + PieceCost(utf8, TTextEncoding::Utf8);
}

void TEncodingSample::Take(std::string_view bytes)
{
    if (FComplete)
        return;
    if (!FBeyondAscii) {
        const auto* const start = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t first = std::size_t(SkipAscii(start, start + bytes.size()) - start);
        // The ASCII in front: only what SampleOf keeps of it.
        FContext.append(bytes.substr(first - std::min(first, ContextBytes), std::min(first, ContextBytes)));
        FContext.erase(0, FContext.size() - std::min(FContext.size(), ContextBytes));
        bytes.remove_prefix(first);
        if (bytes.empty())
            return;
        FBeyondAscii = true;
        FCosts.Add(FContext);
    }
    const std::optional<std::size_t> end = FEnd.FindIn(bytes);
    FCosts.Add(bytes.substr(0, end.value_or(bytes.size())));
    if (end) {
        FComplete = true;
        FCutOff = !BeginsCharacter(bytes[*end]);
    }
}

TTextEncoding TEncodingSample::Encoding() const
{
    return FBeyondAscii && FCosts.IsCp949(FCutOff) ? TTextEncoding::Cp949 : TTextEncoding::Utf8;
}

} // namespace kelvo::documents
