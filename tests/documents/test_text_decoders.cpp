// The table-driven decoders and the code page 949 encoder against ICU's own converters
// ("windows-949", and UTF-8 with one U+FFFD for each byte of a sequence that is no character)
// on every short byte sequence, on every character and on seeded random junk: the same
// characters, U+FFFD included, and the same bytes.

#include "ShowText.h"
#include "TextEncoding.h"

#include <doctest/doctest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

using namespace kelvo::documents;
using namespace std::string_literals;

namespace {

struct CloseConverter {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, CloseConverter>;

Converter OpenConverter(const char* name)
{
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &error));
    if (U_FAILURE(error))
        throw std::runtime_error("ICU has no converter "s + name);
    return converter;
}

// One U+FFFD for each byte of an invalid sequence, so that each byte stands for itself.
void ReplaceEachByte(const void*, UConverterToUnicodeArgs* args, const char*, int32_t length,
    UConverterCallbackReason reason, UErrorCode* error)
{
    if (reason > UCNV_IRREGULAR)
        return;
    *error = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    for (int32_t i = 0; i < length && U_SUCCESS(*error); ++i)
        ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

std::u16string Decoded(UConverter* converter, const std::string& bytes)
{
    ucnv_reset(converter);
    std::u16string text(bytes.size() * 2 + 2, u'\0');
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
        bytes.data(), int32_t(bytes.size()), &error);
    if (U_FAILURE(error))
        throw std::runtime_error(u_errorName(error));
    text.resize(std::size_t(length));
    return text;
}

std::u16string LibraryCp949(const std::string& bytes)
{
    static const Converter converter = OpenConverter("windows-949");
    return Decoded(converter.get(), bytes);
}

std::u16string LibraryUtf8(const std::string& bytes)
{
    static const Converter converter = [] {
        Converter utf8 = OpenConverter("UTF-8");
        UErrorCode error = U_ZERO_ERROR;
        ucnv_setToUCallBack(utf8.get(), ReplaceEachByte, nullptr, nullptr, nullptr, &error);
        return utf8;
    }();
    return Decoded(converter.get(), bytes);
}

// ICU's bytes for the text in code page 949; unmappable characters as '?' and those that show
// nothing left out, as ICU's substitution does.
std::string LibraryEncodedCp949(const std::u16string& text)
{
    static const Converter converter = OpenConverter("windows-949");
    ucnv_reset(converter.get());
    std::string bytes(text.size() * 2 + 2, '\0');
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(converter.get(), bytes.data(), int32_t(bytes.size()),
        reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &error);
    if (U_FAILURE(error))
        throw std::runtime_error(u_errorName(error));
    bytes.resize(std::size_t(length));
    return bytes;
}

std::u16string Library(const std::string& bytes, TTextEncoding encoding)
{
    return encoding == TTextEncoding::Cp949 ? LibraryCp949(bytes) : LibraryUtf8(bytes);
}

// Every sequence of `length` bytes whose first byte is at least `firstFrom`, each followed by
// `separator`.
std::string EverySequence(int length, int firstFrom, const std::string& separator)
{
    std::string all;
    const int count = (256 - firstFrom) << (8 * (length - 1));
    for (int n = 0; n < count; ++n) {
        all += char(firstFrom + (n >> (8 * (length - 1))));
        for (int i = length - 2; i >= 0; --i)
            all += char(n >> (8 * i));
        all += separator;
    }
    return all;
}

// Text made of pieces that decoders trip over: ASCII, any byte, well-formed characters and
// their cut-off starts.
class JunkMaker {
public:
    explicit JunkMaker(unsigned seed) : m_random(seed) {}

    std::string make(const std::function<std::string(JunkMaker&)>& piece)
    {
        std::string junk;
        const int pieces = below(200);
        for (int i = 0; i < pieces; ++i)
            junk += piece(*this);
        return junk;
    }

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    char byteIn(int from, int to) { return char(from + below(to - from + 1)); }

private:
    std::mt19937 m_random;
};

std::string Cp949Piece(JunkMaker& junk)
{
    switch (junk.below(5)) {
    case 0:
        return std::string(1, junk.byteIn(0x20, 0x7E));
    case 1:
        return std::string(1, junk.byteIn(0x00, 0xFF));
    case 2:
        return std::string(1, junk.byteIn(0x80, 0xFF)) + junk.byteIn(0x00, 0xFF);
    case 3:
        return std::string(1, junk.byteIn(0xB0, 0xC8)) + junk.byteIn(0xA1, 0xFE); // common syllable
    default:
        return std::string(1, junk.byteIn(0x81, 0xC6)) + junk.byteIn(0x41, 0xA0); // extended syllable
    }
}

std::string Utf8Piece(JunkMaker& junk)
{
    const char32_t limits[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF, 0x1FFFFF};
    switch (junk.below(4)) {
    case 0:
        return std::string(1, junk.byteIn(0x20, 0x7E));
    case 1:
        return std::string(1, junk.byteIn(0x80, 0xFF));
    default: {
        // A code point encoded in 1–4 bytes, beyond Unicode, a surrogate or overlong at times,
        // and cut short at times.
        const int length = 1 + junk.below(4);
        const char32_t code = char32_t(junk.below(int(limits[length - 1]) + 1));
        std::string bytes;
        if (length == 1) {
            bytes += char(code);
        } else {
            bytes += char((0xFF00 >> length) | (code >> (6 * (length - 1))));
            for (int i = length - 2; i >= 0; --i)
                bytes += char(0x80 | ((code >> (6 * i)) & 0x3F));
        }
        return junk.below(4) == 0 ? bytes.substr(0, std::size_t(junk.below(int(bytes.size())))) : bytes;
    }
    }
}

} // namespace

TEST_CASE("every short sequence decodes as the library decodes it")
{
    struct Case {
        const char* name;
        std::string bytes;
        TTextEncoding encoding;
    };
    const auto cp949 = TTextEncoding::Cp949;
    const auto utf8 = TTextEncoding::Utf8;
    const Case cases[] = {
        {"cp949 every byte", EverySequence(1, 0, ""), cp949},
        {"cp949 every byte alone", EverySequence(1, 0, "\n"), cp949},
        {"cp949 every pair", EverySequence(2, 0, ""), cp949},
        {"cp949 every pair alone", EverySequence(2, 0, "\n"), cp949},
        {"cp949 every pair before a trail byte", EverySequence(2, 0x80, "\xa1"), cp949},
        {"cp949 every pair at the end", EverySequence(2, 0x80, "\n\xb0"), cp949},
        {"utf-8 every byte", EverySequence(1, 0, ""), utf8},
        {"utf-8 every pair", EverySequence(2, 0, "\n"), utf8},
        {"utf-8 every triple from 80", EverySequence(3, 0x80, "\n"), utf8},
        {"utf-8 every triple, none between", EverySequence(3, 0xE0, ""), utf8},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CHECK(DecodeText(c.bytes, c.encoding) == Library(c.bytes, c.encoding));
    }
}

TEST_CASE("every pair at the very end, and every lead byte last")
{
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        const std::string alone(1, char(lead));
        CHECK(DecodeText(alone, TTextEncoding::Cp949) == LibraryCp949(alone));
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const std::string pair = "ab"s + char(lead) + char(trail);
            CHECK(DecodeText(pair, TTextEncoding::Cp949) == LibraryCp949(pair));
        }
    }
}

TEST_CASE("random junk decodes as the library decodes it")
{
    struct Case {
        TTextEncoding encoding;
        std::string (*piece)(JunkMaker&);
    };
    for (const Case& c : {Case{TTextEncoding::Cp949, Cp949Piece}, Case{TTextEncoding::Utf8, Utf8Piece}}) {
        JunkMaker junk(949);
        for (int i = 0; i < 3000; ++i) {
            const std::string bytes = junk.make(c.piece);
            REQUIRE(DecodeText(bytes, c.encoding) == Library(bytes, c.encoding));
        }
    }
}

// Every sequence of up to three bytes, each byte from one of the classes UTF-8 tells apart,
// after every length of ASCII that puts it across the decoder's block edges: a sequence whose
// continuations fall at or after a block's cut is checked as any other.
TEST_CASE("utf-8 around the block edges")
{
    const std::string classes = "x\x80\x9f\xa0\xbf\xc0\xc2\xdf\xe0\xe1\xea\xed\xef\xf0\xf4\xf5\xff";
    std::vector<std::string> sequences{{}};
    for (std::size_t length = 1; length <= 3; ++length) {
        const std::vector<std::string> shorter = sequences;
        for (const std::string& start : shorter) {
            if (start.size() == length - 1) {
                for (const char byte : classes)
                    sequences.push_back(start + byte);
            }
        }
    }
    for (std::size_t lead = 8; lead <= 36; ++lead) {
        for (const std::string& sequence : sequences) {
            // The syllable before the sequence puts a valid lead just before it, too.
            const std::string bytes = std::string(lead, 'a') + sequence + "xyz\xea\xb0\x80";
            REQUIRE(DecodeText(bytes, TTextEncoding::Utf8) == LibraryUtf8(bytes));
            const std::string afterSyllable = std::string(lead, 'a') + "\xea\xb0\x80" + sequence + "xyz";
            REQUIRE(DecodeText(afterSyllable, TTextEncoding::Utf8) == LibraryUtf8(afterSyllable));
        }
    }
    // The two reported cases, decoded as the reference does.
    CHECK(DecodeText("0123456789abc\xea\xb0\xeaxyz", TTextEncoding::Utf8) == u"0123456789abc\uFFFD\uFFFD\uFFFDxyz");
    CHECK(DecodeText("aaaaaaaaaaaaa\xe1\xe1xyz", TTextEncoding::Utf8) == u"aaaaaaaaaaaaa\uFFFD\uFFFDxyz");
}

TEST_CASE("a utf-8 mark stays in the text")
{
    CHECK(DecodeText("\xef\xbb\xbf"
                     "a",
              TTextEncoding::Utf8)
        == u"\uFEFFa");
}

// Every character of the Basic Multilingual Plane and the supplementary ones that ICU leaves
// out, one at a time after a Hangul syllable and all in one text: the same bytes.
TEST_CASE("every character encodes to code page 949 as the library encodes it")
{
    std::u16string all;
    for (char32_t character = 0; character <= 0xFFFF; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF)
            continue;
        const std::u16string text = u"\uAC00"s + char16_t(character);
        REQUIRE(EncodeText(text, TTextEncoding::Cp949) == LibraryEncodedCp949(text));
        all += char16_t(character);
    }
    for (const std::u16string& text : {u"\U0001F600"s, u"\U000E0041"s, u"\U0001D173"s, u"\U0010FFFF"s}) {
        CAPTURE(text);
        CHECK(EncodeText(text, TTextEncoding::Cp949) == LibraryEncodedCp949(text));
    }
    CHECK(EncodeText(all, TTextEncoding::Cp949) == LibraryEncodedCp949(all));
}
