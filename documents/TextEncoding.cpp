/*
 * Converts document bytes to UTF-16 text and back, and decides how a plain-text file's bytes are
 * to be read. Text going to code page 949 is walked character by character and appended through
 * one table lookup; the callers differ only in what they do with a character that lookup cannot
 * write. For reading, a byte-order mark is looked for first, then UTF-16 without one, and only
 * then are the bytes judged between UTF-8 and code page 949. The probe reaches the same decision
 * from pieces, which must be given to it in file order.
 */
#include "TextEncoding.h"
#include "CodePages.h"
#include "Cp949LookAlikes.h"
#include "Cp949Table.h"
#include "EncodingGuess.h"
#include "StreamRecoder.h"
#include "TextDecoders.h"
#include "Utf8.h"

namespace kelvo::documents {

namespace {

constexpr int Cp949 = 949;
constexpr int Utf8CodePage = 65001;
constexpr char32_t AsciiEnd = 0x80;

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeBom = "\xFF\xFE";
constexpr std::string_view Utf16BeBom = "\xFE\xFF";

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Calls visit(character) for each character of the text, a pair of surrogates as one; a
// surrogate without its partner is visited as itself.
template <class Visit>
void ForEachCharacter(std::u16string_view text, Visit visit)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // D83D DE00 gives 0x3D << 10 = 0xF400, with 0x200 joined 0xF600, and plus 0x10000
            // U+1F600.
            visit(0x10000 + (char32_t(unit - 0xD800) << 10 | char32_t(text[i + 1] - 0xDC00)));
            ++i;
        } else {
            visit(char32_t(unit));
        }
    }
}

// Dropped is kept apart from Missing because callers treat it differently: EncodeText lets the
// character vanish without a "?", EncodeCp949 refuses the text, and EncodeCp949ForSaving counts a
// replacement.
enum class TCp949Result { Written, Dropped, Missing };

// Appends the code page 949 bytes of a character, or nothing when it has none (Missing) or
// is written as none (Dropped).
TCp949Result AppendCp949(std::string& bytes, char32_t character)
{
    if (character < AsciiEnd) {
        bytes += char(character);
        return TCp949Result::Written;
    }
    const TCp949Table::TCode code = TCp949Table::Shared().Code(character);
    // Both special values are tested before the code is split, or they would be written out as
    // bytes.
    if (code == TCp949Table::NoBytes)
        return TCp949Result::Missing;
    if (code == TCp949Table::Dropped)
        return TCp949Result::Dropped;
    // The lead byte goes first: 0xB0A1 becomes B0 A1, while a code up to 0xFF is one byte.
    if (code > 0xFF)
        bytes += char(code >> 8);
    bytes += char(code & 0xFF);
    return TCp949Result::Written;
}

TTextDocument Utf16Document(std::string_view withoutBom, std::endian byteOrder)
{
    return {TStreamRecoder::FromUtf16(byteOrder).Whole(withoutBom), Utf16TextFormat};
}

} // namespace

std::u16string DecodeText(std::string_view bytes, TTextEncoding encoding)
{
    return encoding == TTextEncoding::Utf8 ? DecodeUtf8(bytes) : DecodeCp949(bytes);
}

std::size_t DecodeTextInto(std::string_view bytes, TTextEncoding encoding, char16_t* out)
{
    return encoding == TTextEncoding::Utf8 ? DecodeUtf8Into(bytes, out) : DecodeCp949Into(bytes, out);
}

std::string EncodeText(std::u16string_view text, TTextEncoding encoding)
{
    if (encoding == TTextEncoding::Utf8)
        return platform::Utf8FromUtf16(text);
    std::string bytes;
    // A character takes at most two bytes and at least one UTF-16 unit, so the buffer never has to
    // grow.
    bytes.reserve(text.size() * 2);
    ForEachCharacter(text, [&](char32_t character) {
        if (AppendCp949(bytes, character) == TCp949Result::Missing)
            bytes += '?';
    });
    return bytes;
}

std::optional<std::string> EncodeCp949(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    bool complete = true;
    // After the first character that is not written, the && stops further appending, though the
    // walk still runs to the end of the text.
    ForEachCharacter(text,
        [&](char32_t character) { complete = complete && AppendCp949(bytes, character) == TCp949Result::Written; });
    if (!complete)
        return std::nullopt;
    return bytes;
}

std::optional<std::string> EncodeExactly(std::u16string_view text, TTextEncoding encoding)
{
    std::string bytes = EncodeText(text, encoding);
    // Reading the bytes back catches each kind of loss at once: a "?" put in for a character, a
    // dropped one, or a lone surrogate turned into U+FFFD. A "?" that was in the text itself
    // passes.
    if (DecodeText(bytes, encoding) != text)
        return std::nullopt;
    return bytes;
}

std::u16string DecodeCodePage(int codePage, std::string_view bytes)
{
    if (codePage == Utf8CodePage)
        return DecodeUtf8(bytes);
    // 949, zero and negative numbers skip the platform's decoder; a page it cannot decode falls
    // through to code page 949 as well.
    if (codePage != Cp949 && codePage > 0) {
        if (std::optional<std::u16string> text = platform::DecodeCodePage(unsigned(codePage), bytes))
            return *std::move(text);
    }
    return DecodeCp949(bytes);
}

TTextDocument PlainTextDocument(std::string fileBytes)
{
    const std::string_view bytes = fileBytes;
    // The full size goes along with the sample, since whether it is even or odd can decide for
    // UTF-16.
    const TPlainTextMark mark = PlainTextMarkOf(bytes.substr(0, Utf16SampleSize), bytes.size());
    if (mark.utf16)
        return Utf16Document(bytes.substr(mark.size), *mark.utf16);
    if (mark.utf8) {
        fileBytes.erase(0, mark.size); // moved within its buffer, not copied to another
        return {std::move(fileBytes), {TTextEncoding::Utf8, true}};
    }
    // Must be worked out before the move below, because bytes is a view into fileBytes.
    const TTextEncoding encoding = ByteTextEncoding(bytes);
    return {std::move(fileBytes), {encoding, false}};
}

TPlainTextMark PlainTextMarkOf(std::string_view head, std::uint64_t size)
{
    if (head.starts_with(Utf8Bom))
        return {Utf8Bom.size(), true, std::nullopt};
    if (head.starts_with(Utf16LeBom))
        return {Utf16LeBom.size(), false, std::endian::little};
    if (head.starts_with(Utf16BeBom))
        return {Utf16BeBom.size(), false, std::endian::big};
    return {0, false, Utf16ByteOrder(head, size)};
}

void TPlainTextProbe::Take(std::string_view bytes)
{
    // Takes only what the head still lacks; once it is full the count is 0 and nothing is added.
    FHead.append(bytes.substr(0, Utf16SampleSize - std::min(Utf16SampleSize, FHead.size())));
    FSize += bytes.size();
    FSample.Take(bytes);
    // Runs once, when the head fills up. Sizes 0 and 1 stand for even and odd: if both give the
    // same mark it is final, otherwise FMark stays empty and Start() decides from the size taken
    // so far.
    if (!FHeadWhole && FHead.size() == Utf16SampleSize) {
        FHeadWhole = true;
        // Without a NUL in the head, UTF-16 is whole units: the size's parity may tell.
        if (const TPlainTextMark even = PlainTextMarkOf(FHead, 0); even == PlainTextMarkOf(FHead, 1))
            FMark = even;
    }
}

bool TPlainTextProbe::Settled() const
{
    // A mark or UTF-16 settles the matter alone; without either, the sample must also be complete.
    // A file shorter than the head never settles, so Start() then needs all its bytes.
    return FMark && (FMark->size > 0 || FMark->utf16 || FSample.Complete());
}

std::optional<TPlainTextStart> TPlainTextProbe::Start() const
{
    const TPlainTextMark mark = FMark ? *FMark : PlainTextMarkOf(FHead, FSize);
    if (mark.utf16)
        return std::nullopt;
    const TTextFormat format{mark.utf8 ? TTextEncoding::Utf8 : FSample.Encoding(), mark.utf8};
    return TPlainTextStart{format, mark.size, Settled()};
}

std::string_view PlainTextFileMark(TTextFormat format, TFileEncoding encoding)
{
    if (encoding == TFileEncoding::Utf8)
        return Utf8Bom;
    // A mark in front of code-page-949 bytes would make them read back as UTF-8.
    const bool utf8 = format.encoding == TTextEncoding::Utf8 && !format.fromCharacters;
    return utf8 && format.utf8Bom ? Utf8Bom : std::string_view();
}

TSavedCp949 EncodeCp949ForSaving(std::u16string_view text)
{
    TSavedCp949 saved;
    saved.bytes.reserve(text.size() * 2);
    ForEachCharacter(text, [&](char32_t character) {
        if (AppendCp949(saved.bytes, character) == TCp949Result::Written)
            return;
        // Counted once for each character, a surrogate pair included, whether a look-alike, a "?"
        // or nothing takes its place.
        ++saved.replaced;
        const std::optional<char16_t> lookAlike = Cp949LookAlike(character);
        if (!lookAlike) {
            // Tells a dropped character, which leaves no byte, from a missing one, which leaves a
            // "?".
            if (TCp949Table::Shared().Code(character) != TCp949Table::Dropped)
                saved.bytes += '?';
        } else if (AppendCp949(saved.bytes, *lookAlike) != TCp949Result::Written) {
            saved.bytes += '?';
        }
    });
    return saved;
}

TPlainTextFile::TPlainTextFile(std::string_view text, TTextFormat format, TFileEncoding encoding)
    : FMark(PlainTextFileMark(format, encoding)), FText(text)
{
    TStreamRecoder body = TStreamRecoder::ForPlainTextFile(format, encoding);
    // When nothing changes, FConverted stays empty and Body() hands out the caller's own text
    // without a copy.
    if (body.Changes()) {
        FConverted = body.Whole(text);
        FReplaced = body.Replaced();
    }
}

TTextDocument DocumentFromCharacters(std::u16string_view text)
{
    // One character that is missing or dropped, such as a zero-width space, sends the whole text
    // to UTF-8; an empty text stays in code page 949.
    if (std::optional<std::string> cp949 = EncodeCp949(text))
        return {*std::move(cp949), {TTextEncoding::Cp949, false, true}};
    return {platform::Utf8FromUtf16(text), {TTextEncoding::Utf8, false, true}};
}

} // namespace kelvo::documents
