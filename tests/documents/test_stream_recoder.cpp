// Text recoded a piece at a time against the same text recoded whole (PlainTextDocument of a
// UTF-16 file, TPlainTextFile's body): cut at every place, in pieces of every small size and
// in random pieces larger than the recoder's own chunks, over texts made of the bytes where
// the encodings' characters are cut (pairs with second bytes of either half, first bytes
// without a second, surrogates alone and in pairs, odd bytes, UTF-8 sequences cut short).

#include "Cp949Table.h"
#include "ShowText.h"
#include "StreamRecoder.h"
#include "TextCharacterStarts.h"
#include "TextEncoding.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

using namespace kelvo::documents;
using namespace std::string_literals;

namespace {

struct TRecoded {
    std::string bytes;
    std::size_t replaced = 0;
    bool operator==(const TRecoded&) const = default;
};

// The text given to the recoder in pieces that end at the cuts, in order.
TRecoded InPieces(TStreamRecoder recoder, std::string_view text, const std::vector<std::size_t>& cuts)
{
    TRecoded recoded;
    const TStreamRecoder::TWrite write = [&](std::string_view bytes) {
        CHECK(!bytes.empty());
        recoded.bytes.append(bytes);
    };
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        recoder.Recode(text.substr(from, cut - from), false, write);
        from = cut;
    }
    recoder.Recode(text.substr(from), true, write);
    recoded.replaced = recoder.Replaced();
    return recoded;
}

// Every way of cutting text that the check makes: a short text once at each place and in
// pieces of 1 to 5 bytes, a long one in random pieces, some larger than the recoder's chunks;
// either as one piece.
template <class TCheck>
void ForEachCutting(std::string_view text, TCheck check)
{
    check(std::vector<std::size_t>{});
    if (text.size() <= 64) {
        for (std::size_t at = 0; at <= text.size(); ++at)
            check(std::vector<std::size_t>{at});
        for (std::size_t size = 1; size <= 5; ++size) {
            std::vector<std::size_t> cuts;
            for (std::size_t at = size; at < text.size(); at += size)
                cuts.push_back(at);
            check(cuts);
        }
        return;
    }
    std::mt19937 random(7);
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < text.size();) {
        at = std::min(text.size(), at + std::uniform_int_distribution<std::size_t>(0, std::size_t{400} << 10)(random));
        cuts.push_back(at);
    }
    check(cuts);
}

// count units of unitSize bytes drawn from alphabet, which is made of them.
std::string RandomText(std::mt19937& random, std::string_view alphabet, std::size_t unitSize, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t unit = std::uniform_int_distribution<std::size_t>(0, alphabet.size() / unitSize - 1)(random);
        text.append(alphabet.substr(unit * unitSize, unitSize));
    }
    return text;
}

// The fixed texts, short random ones that put every kind of character at every cut (of
// two-byte units, some with an odd byte at the end), a long one that crosses the recoder's
// chunks.
std::vector<std::string> TextsOf(std::string_view alphabet, std::size_t unitSize, std::vector<std::string> texts)
{
    std::mt19937 random(11);
    for (int i = 0; i < 60; ++i) {
        texts.push_back(
            RandomText(random, alphabet, unitSize, std::uniform_int_distribution<std::size_t>(0, 14)(random)));
        if (unitSize > 1 && i % 2 == 0)
            texts.back() += alphabet[0];
    }
    texts.push_back(RandomText(random, alphabet, unitSize, (std::size_t{600} << 10) / unitSize));
    return texts;
}

// What recoding the text whole gives.
TRecoded WholeBody(std::string_view text, TTextFormat format, TFileEncoding encoding)
{
    const TPlainTextFile file(text, format, encoding);
    return {std::string(file.Body()), file.Replaced()};
}

void CheckPieces(std::string_view text, const TRecoded& whole, const std::function<TStreamRecoder()>& recoder,
    const std::string& kind)
{
    CAPTURE(kind);
    const std::string start(text.substr(0, 64));
    CAPTURE(start);
    CAPTURE(text.size());
    ForEachCutting(text, [&](const std::vector<std::size_t>& cuts) {
        CAPTURE(cuts.size());
        CAPTURE(cuts.empty() ? 0 : cuts.front());
        const TRecoded pieces = InPieces(recoder(), text, cuts);
        const auto differ = std::ranges::mismatch(pieces.bytes, whole.bytes);
        CAPTURE(differ.in1 - pieces.bytes.begin()); // where the bytes differ
        CHECK((pieces.bytes == whole.bytes));
        CHECK(pieces.replaced == whole.replaced);
    });
}

} // namespace

TEST_CASE("UTF-16 recoded in pieces reads as the file read whole")
{
    // Units of both halves of the byte pairs, surrogates, NUL, a mark inside the text.
    const std::string units = "\x41\x00\x00\xAC\x3D\xD8\x00\xDE\x00\xDC\x00\x00\xFF\xFE\x0A\x00"s;
    for (const std::string& bytes :
        TextsOf(units, 2, {""s, "\x3D\xD8"s, "\x3D\xD8\x00\xDE"s, "\x41"s, "\x3D\xD8\x41"s})) {
        for (const std::endian byteOrder : {std::endian::little, std::endian::big}) {
            const std::string mark = byteOrder == std::endian::little ? "\xFF\xFE" : "\xFE\xFF";
            const std::string whole = PlainTextDocument(mark + bytes).text;
            CheckPieces(
                bytes, {whole, 0}, [&] { return TStreamRecoder::FromUtf16(byteOrder); }, "UTF-16");
        }
    }
}

TEST_CASE("code page 949 recoded in pieces as UTF-8 is the text recoded whole")
{
    // Pairs with an ASCII letter second (8C 63: 똠), first bytes before ASCII, pairs of no
    // character (A2 E8), 80 and FF, which pair with nothing.
    const std::string bytes = "\xB0\xA1\x8C\x63\x81\x41\xA2\xE8 z\x80\xFF\xC9\xFE"s;
    for (const std::string& text : TextsOf(bytes, 1, {"a\xB0", "\xB0\xB0\xA1", "\xB0 z", "\x80\x81\x41"})) {
        const TTextFormat format{TTextEncoding::Cp949};
        CheckPieces(
            text, WholeBody(text, format, TFileEncoding::Utf8),
            [&] { return TStreamRecoder::ForPlainTextFile(format, TFileEncoding::Utf8); }, "code page 949");
    }
}

TEST_CASE("code page 949 recoded to UTF-8 in pieces: every byte before an ASCII one, pieces of a long text")
{
    const TTextFormat format{TTextEncoding::Cp949};
    const auto recoder = [&] { return TStreamRecoder::ForPlainTextFile(format, TFileEncoding::Utf8); };
    // Every byte, then an ASCII one, then a syllable: after the ASCII byte a character begins,
    // whatever stands before it (a pair's first byte, one that leads none).
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 0x80; ++second) {
            const std::string bytes{char(first), char(second), '\xb0', '\xa1'};
            CHECK(InPieces(recoder(), bytes, {2}) == WholeBody(bytes, format, TFileEncoding::Utf8));
        }
    }
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        const char* const parts[] = {"\xc7\xd1\xb1\xdb", " ", "\r\n", "\xb0", "\x8c\x63", "abc", "\xa2\xe8", "\xff",
            "\t", "\xb0\xa1\xb3\xaa\xb4\xd9"};
        text += parts[(i * 7919 + i / 3) % std::size(parts)];
    }
    for (const std::size_t piece : {1, 2, 3, 7, 1000}) {
        CAPTURE(piece);
        std::vector<std::size_t> cuts;
        for (std::size_t at = piece; at < text.size(); at += piece)
            cuts.push_back(at);
        CHECK(InPieces(recoder(), text, cuts) == WholeBody(text, format, TFileEncoding::Utf8));
    }
}

TEST_CASE("text made from characters is saved in pieces as code page 949 as it is saved whole")
{
    // Hangul, a look-alike (é), characters without one (😀, beyond the plane; 丂), one written as
    // nothing (zero-width space), and sequences cut short or invalid.
    const std::string bytes = "\xEA\xB0\x80"
                              "\xC3\xA9"
                              "\xF0\x9F\x98\x80"
                              "\xE4\xB8\x82"
                              "\xE2\x80\x8B"
                              "a\xFF\xE0\x80\xED\xA0\x80\xC2"s;
    const std::vector<std::string> fixed
        = {"\xF0\x9F\x98", "\xEA\xB0", "\xC3\xA9\xA9", "\xF0\x9F\x98\x80\x80", "\xE2\x80\x8B\xE2\x80\x8B"};
    for (const std::string& text : TextsOf(bytes, 1, fixed)) {
        const TTextFormat format{TTextEncoding::Utf8, true, true};
        const TRecoded whole = WholeBody(text, format, TFileEncoding::BySaveRule);
        CheckPieces(
            text, whole, [&] { return TStreamRecoder::ForPlainTextFile(format, TFileEncoding::BySaveRule); },
            "characters");
    }
}

TEST_CASE("bytes that need no change pass as they are")
{
    const std::string text = "\xB0\xA1 a\xEA\xB0\x80";
    struct TCase {
        TTextFormat format;
        TFileEncoding encoding;
    };
    const TCase cases[] = {
        {{TTextEncoding::Cp949}, TFileEncoding::BySaveRule},
        {{TTextEncoding::Utf8, true}, TFileEncoding::BySaveRule},
        {{TTextEncoding::Utf8, false, true}, TFileEncoding::Utf8},
    };
    for (const TCase& c : cases) {
        const TStreamRecoder recoder = TStreamRecoder::ForPlainTextFile(c.format, c.encoding);
        CHECK(!recoder.Changes());
        CHECK(WholeBody(text, c.format, c.encoding).bytes == text);
        CHECK(InPieces(recoder, text, {1, 4}) == TRecoded{text, 0});
    }
}

TEST_CASE("a byte below 81 ends a character of code page 949")
{
    // What the recoder's cut rests on: no such byte starts a pair.
    const TCp949Table& table = TCp949Table::Shared();
    for (unsigned first = 0; first < 0x81; ++first) {
        for (unsigned second = 0; second < 0x100; ++second) {
            const unsigned char pair[] = {static_cast<unsigned char>(first), static_cast<unsigned char>(second)};
            const char16_t unit = table.Unit(pair);
            CHECK((first < 0x80 ? unit == char16_t(first) : unit == TCp949Table::NoPair));
        }
    }
}

// The recoder, the encoding probe and the view cut text where these say a character starts:
// the pieces, decoded each by itself, must decode to what the whole does, after any bytes and
// before any.
TEST_CASE("where a character starts, told from the bytes before it, is where the decoders start one")
{
    const std::string follows[] = {"", "A", "@", "\x80", "\xa1", "\xa1\xa1", "\xff", " "};
    const auto splitsAlike = [](const std::string& bytes, std::size_t at, TTextEncoding encoding) {
        const std::string_view view(bytes);
        return DecodeText(bytes, encoding)
            == DecodeText(view.substr(0, at), encoding) + DecodeText(view.substr(at), encoding);
    };
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const std::string head{'a', char(first), char(second)};
            for (const std::string& follow : follows) {
                const std::string bytes = head + follow;
                for (const TTextEncoding encoding : {TTextEncoding::Cp949, TTextEncoding::Utf8}) {
                    const std::size_t end = CompleteCharactersEnd(head, encoding);
                    if (end + 1 < head.size() - (encoding == TTextEncoding::Utf8 ? 2 : 0)
                        || !splitsAlike(bytes, end, encoding))
                        FAIL_CHECK("complete end " << end << " of " << doctest::toString(head) << " before "
                                                   << doctest::toString(follow));
                }
                for (std::size_t at = 1; at <= bytes.size(); ++at) {
                    const std::size_t start = Cp949CharacterStart(bytes, 0, at);
                    if (start + 1 < at || start > at || !splitsAlike(bytes, start, TTextEncoding::Cp949))
                        FAIL_CHECK(
                            "code page 949 start " << start << " for " << at << " in " << doctest::toString(bytes));
                    if (at < bytes.size() && StartsUtf8Character(bytes, 0, at)
                        && !splitsAlike(bytes, at, TTextEncoding::Utf8))
                        FAIL_CHECK("UTF-8 start " << at << " in " << doctest::toString(bytes));
                }
            }
        }
    }
    // Found however long the run of pairs before.
    const std::string pairs(1001, '\xb0');
    CHECK(Cp949CharacterStart(pairs, 0, 1001) == 1000);
    CHECK(Cp949CharacterStart(pairs, 0, 1000) == 1000);
    CHECK(Cp949CharacterStart(pairs, 0, 999) == 998);
    CHECK(Cp949CharacterStart("A" + pairs, 1, 1000) == 999);
    CHECK(CompleteCharactersEnd(pairs, TTextEncoding::Cp949) == 1000);
}
