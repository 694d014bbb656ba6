// Telling the encoding of plain text without a byte-order mark: code page 949 that is also
// valid UTF-8, genuine UTF-8 of several scripts, damaged UTF-8 at any size, UTF-16 without a
// mark.

#include "EncodingGuess.h"
#include "TextEncoding.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace kelvo::documents;

namespace {

// The code-page-949 syllables that are valid two-byte UTF-8 as well (lead C2–C8, trail
// A1–BF) and common in Korean: 트표치크키호환화체타커확처칼클활찾째티카창청캐칙큰채효특첫침혹.
std::vector<std::string> CommonAmbiguousSyllables()
{
    const std::string pairs = "\xc6\xae\xc7\xa5\xc4\xa1\xc5\xa9\xc5\xb0\xc8\xa3\xc8\xaf\xc8\xad\xc3\xbc\xc5\xb8"
                              "\xc4\xbf\xc8\xae\xc3\xb3\xc4\xae\xc5\xac\xc8\xb0\xc3\xa3\xc2\xb0\xc6\xbc\xc4\xab"
                              "\xc3\xa2\xc3\xbb\xc4\xb3\xc4\xa2\xc5\xab\xc3\xa4\xc8\xbf\xc6\xaf\xc3\xb9\xc4\xa7"
                              "\xc8\xa4";
    std::vector<std::string> syllables;
    for (std::size_t i = 0; i < pairs.size(); i += 2)
        syllables.push_back(pairs.substr(i, 2));
    return syllables;
}

std::string Utf16(std::u16string_view text, std::endian byteOrder)
{
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes += byteOrder == std::endian::little ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

std::string Utf8(std::u8string_view text)
{
    return {text.begin(), text.end()};
}

std::string Repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

using DocumentBytes = decltype(TTextDocument::text);

TTextDocument PlainText(const std::string& bytes)
{
    return PlainTextDocument(DocumentBytes(bytes.data(), bytes.size()));
}

std::string BytesOf(const DocumentBytes& bytes)
{
    return {bytes.data(), std::size_t(bytes.size())};
}

// splitmix64: the same numbers on every system.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t n) { return std::size_t(Next() % n); }

private:
    std::uint64_t m_state;
};

// Code-page-949 bytes of Korean phrases that are valid UTF-8 too, and one that is not.
const char* const KoreanInDisguise[] = {
    "\xc3\xb9\xc2\xb0 \xc3\xa5 / \xc6\xaf\xc2\xa1 / \xc8\xa3\xc8\xaf \xc7\xa5", // 첫째 책 / 특징 / 호환 표
    "1. \xc3\xb9\xc2\xb0 \xc3\xa5\r\n2. \xc6\xaf\xc2\xa1\r\n",                  // 1. 첫째 책 2. 특징
    "\xc5\xab \xc3\xa2 (\xc7\xa5 3)",                                           // 큰 창 (표 3)
    "PGP \xc5\xb0",                                                             // PGP 키
    "StarCalc \xc7\xa5",                                                        // StarCalc 표
    "\xc5\xb0 strdup",                                                          // 키 strdup
    "\xc3\xbc\xc5\xa9",                                                         // 체크
    "Microsoft Windows \xc8\xa3\xc8\xaf",                                       // Microsoft Windows 호환
    "\xc4\xa1\xc5\xb2 Pizza Hut Delivery",                                      // 치킨 Pizza Hut Delivery
    "\xc7\xd1\xb1\xdb",                                                         // 한글, no UTF-8
};
const char* const KoreanProse = "\xc7\xd1\xb1\xdb \xb9\xae\xbc\xad\xc0\xd4\xb4\xcf\xb4\xd9. "; // 한글 문서입니다.

} // namespace

TEST_CASE("code page 949 that is valid UTF-8 too reads as Korean")
{
    for (const char* phrase : KoreanInDisguise) {
        CAPTURE(phrase);
        CHECK(ByteTextEncoding(phrase) == TTextEncoding::Cp949);
        CHECK(PlainText(phrase).format.encoding == TTextEncoding::Cp949);
    }
}

// Four syllables or more of those, in words of one to four, read as UTF-8 would be accented
// letters and signs side by side or alone: no Western text.
TEST_CASE("Korean of four syllables or more, each valid UTF-8, reads as Korean")
{
    const std::vector<std::string> syllables = CommonAmbiguousSyllables();
    REQUIRE(syllables.size() == 31);
    Random random(949);
    int wrong = 0;
    for (int tried = 0; tried < 100000; ++tried) {
        std::string phrase;
        const std::size_t count = 4 + random.Below(3);
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0 && random.Below(3) == 0)
                phrase += ' ';
            phrase += syllables[random.Below(syllables.size())];
        }
        if (ByteTextEncoding(phrase) != TTextEncoding::Cp949 && ++wrong <= 10)
            FAIL_CHECK("read as UTF-8: " << phrase);
    }
    CHECK(wrong == 0);
}

TEST_CASE("UTF-8 reads as UTF-8: accented letters in words, signs standing apart, other scripts")
{
    const std::u8string_view texts[] = {
        u8"café",
        u8"naïve",
        u8"Straße",
        u8"résumé",
        u8"Crème brûlée",
        u8"São Paulo",
        u8"über",
        u8"señor",
        u8"déjà vu",
        u8"Dvořák",
        u8"Łódź",
        u8"Ele é bom",
        u8"10 °C",
        u8"90°",
        u8"© 2024",
        u8"Copyright © 2024 Kelvo",
        u8"£5 each",
        u8"± 0.5 mm",
        u8"« Bonjour », dit-il.",
        u8"§ 5 Abs. 2",
        u8"«Bonjour»",
        u8"½ cup",
        u8"¿Qué?",
        u8"καλημέρα",
        u8"Привет, мир",
        u8"한글 문서",
        u8"첫째 책",
        u8"日本語のテキスト",
        u8"中文",
        u8"plain words",
        u8"",
    };
    for (const std::u8string_view text : texts) {
        const std::string bytes = Utf8(text);
        CAPTURE(bytes);
        CHECK(ByteTextEncoding(bytes) == TTextEncoding::Utf8);
    }
}

TEST_CASE("every Latin-1 sign and small letter that code page 949 also reads, standing by itself, is UTF-8")
{
    for (char32_t c = 0xA1; c <= 0xFF; ++c) {
        if (c >= 0xC0 && c <= 0xE0)
            continue; // capitals and à: no pair code page 949 would read as Korean
        const std::string line = std::string{char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))} + " 2024 Kelvo";
        CAPTURE(line);
        CHECK(ByteTextEncoding(line) == TTextEncoding::Utf8);
    }
}

// The same rule below and beyond 64 KiB: a text is told by its first thousand characters
// beyond ASCII or so, wherever they are, and damage here and there leaves UTF-8 as it is.
TEST_CASE("the encoding is told the same at any size")
{
    const std::string korean = Utf8(u8"한국어 문장입니다. 둘째 줄입니다.\r\n");
    for (const int times : {10, 100, 10000}) {
        CAPTURE(times);
        const std::string text = Repeated(korean, times);
        const std::string strayByte = text.substr(0, text.size() / 2) + '\xa0' + text.substr(text.size() / 2);
        CHECK(ByteTextEncoding(strayByte) == TTextEncoding::Utf8);
        const std::string cutOff = text.substr(0, text.size() - 4); // into the last syllable
        CHECK(ByteTextEncoding(cutOff) == TTextEncoding::Utf8);
        const std::string pasted = korean + KoreanProse + "\r\n" + text;
        CHECK(ByteTextEncoding(pasted) == TTextEncoding::Utf8);
        CHECK(ByteTextEncoding(Repeated(KoreanInDisguise[0], times)) == TTextEncoding::Cp949);
        CHECK(ByteTextEncoding(Repeated(KoreanProse, times)) == TTextEncoding::Cp949);
    }
    const std::string ascii = Repeated("plain words\r\n", 100000);
    CHECK(ByteTextEncoding(ascii + Repeated(KoreanProse, 10)) == TTextEncoding::Cp949);
    CHECK(ByteTextEncoding(ascii + Repeated(korean, 1000) + Repeated(KoreanProse, 10)) == TTextEncoding::Utf8);
    CHECK(ByteTextEncoding(ascii + Repeated(Utf8(u8"한글 "), 10) + Repeated(KoreanProse, 10)) == TTextEncoding::Cp949);
}

// Hangul syllables without a byte of ASCII among them, however long they go on, are told from
// their first few thousand bytes (a first block settles them), the sample ending inside a
// syllable wherever the ASCII in front puts its end.
TEST_CASE("text without ASCII is told from its start")
{
    const std::string cp949 = "\xc7\xd1\xb1\xdb\xb9\xae\xc0\xda"; // 한글문자
    const std::string utf8 = Utf8(u8"한글문자");
    for (const std::size_t ascii : {0, 1, 2, 3, 5}) {
        CAPTURE(ascii);
        const std::string front(ascii, 'x');
        for (const int times : {400, 9000}) {
            CHECK(ByteTextEncoding(front + Repeated(cp949, times)) == TTextEncoding::Cp949);
            CHECK(ByteTextEncoding(front + Repeated(utf8, times)) == TTextEncoding::Utf8);
        }
        CHECK(EncodingSettledBy(front + Repeated(cp949, 9000)));
        CHECK(EncodingSettledBy(front + Repeated(utf8, 9000)));
    }
}

TEST_CASE("UTF-16 without a mark, with NUL bytes or without")
{
    struct Case {
        std::u16string text;
        std::u8string utf8;
    };
    const Case cases[] = {
        {u"Plain text, UTF-16.\r\n", u8"Plain text, UTF-16.\r\n"},
        {u"한글 1: Hangul text, 가 대 발.\r\n", u8"한글 1: Hangul text, 가 대 발.\r\n"},
        {u"가나다라마바사아자차카타파하 한국어 문장입니다.\r\n둘째 줄입니다.\r\n",
            u8"가나다라마바사아자차카타파하 한국어 문장입니다.\r\n둘째 줄입니다.\r\n"},
        {u"日本語の文章です。\r\n二行目は、カタカナとひらがな。\r\n",
            u8"日本語の文章です。\r\n二行目は、カタカナとひらがな。\r\n"},
        {u"한국어 문장 ABC 123 입니다. 둘째 문장은 Qt 6 으로 읽습니다.\n",
            u8"한국어 문장 ABC 123 입니다. 둘째 문장은 Qt 6 으로 읽습니다.\n"},
        {u"漢字 😀 한자\r\n", u8"漢字 😀 한자\r\n"},
        {u"똠방각하갂숡", u8"똠방각하갂숡"}, // no NUL in either order
        {u"좋아요 😀", u8"좋아요 😀"},         // a NUL in the space, one in the emoji's second unit
        {u"a", u8"a"},
    };
    for (const Case& c : cases) {
        for (const std::endian byteOrder : {std::endian::little, std::endian::big}) {
            const std::string file = Utf16(c.text, byteOrder);
            CAPTURE(file);
            CHECK(Utf16ByteOrder(file) == byteOrder);
            const TTextDocument document = PlainText(file);
            CHECK(document.format == TTextFormat{TTextEncoding::Utf8, true, true});
            CHECK(BytesOf(document.text) == Utf8(c.utf8)); // nothing cut off at a NUL
        }
    }
    const std::string beyondTheSample = Utf16(u"가나다라마바사아자차카타파하 한국어 문장입니다.\r\n", std::endian::big);
    CHECK(Utf16ByteOrder(Repeated(beyondTheSample, 3000)) == std::endian::big);
}

TEST_CASE("text of one or two bytes a character and binary data are no UTF-16")
{
    const std::string prose = "\xb0\xa1\xb3\xaa\xb4\xd9\xb6\xf3\xb8\xb6\xb9\xd9\xbb\xe7\xbe\xc6\xc0\xda\xc2\xf7"
                              "\xc4\xab\xc5\xb8\xc6\xc4\xc7\xcf \xc7\xd1\xb1\xb9\xbe\xee \xb9\xae\xc0\xe5\xc0\xd4"
                              "\xb4\xcf\xb4\xd9.\r\n"; // 가나다라마바사아자차카타파하 한국어 문장입니다.
    std::vector<std::string> files = {
        std::string(KoreanProse) + '\0' + KoreanProse,
        std::string("ab\0cab\0cab\0cab\0c", 16),
        Utf8(u8"가") + '\0' + Utf8(u8"나") + '\0',
        std::string(64, '\0'),
        std::string("\x7f"
                    "ELF\2\1\1\0\0\0\0\0\0\0\0\0\3\0>\0\1\0\0\0",
            24),
        std::string(1, '\0'),
        prose + std::string(100, '\0'),
        std::string("MIME-Version: 1.0\nContent-Type\0:\0 text/plain; charset=UTF-8\n", 60),
        prose.substr(0, 28) + '\0' + prose.substr(28),
        Utf8(u8"한국어 문장입니다. ") + '\0' + Utf8(u8"둘째 줄입니다.\r\n"),
        prose,
        KoreanProse,
        "plain words\r\n",
        Utf8(u8"한국어 문장입니다.\r\n"),
        Utf8(u8"Crème brûlée"),
    };
    // Random bytes, seeded: no text for long in any reading.
    for (const std::size_t size : {16, 64, 1000, 70000}) {
        for (const std::uint64_t seed : {1u, 2u, 3u}) {
            Random random(seed);
            std::string junk(size, '\0');
            for (char& c : junk)
                c = char(random.Next());
            files.push_back(junk);
        }
    }
    for (const std::string& file : files) {
        CAPTURE(file);
        CHECK(Utf16ByteOrder(file) == std::nullopt);
        const TTextDocument document = PlainText(file);
        CHECK(BytesOf(document.text) == file);
        CHECK(!document.format.utf8Bom);
    }
}

namespace {

// How PlainTextDocument takes the whole file, as a probe tells it: format and mark, nothing
// for UTF-16, which is decoded.
std::optional<std::pair<TTextFormat, std::size_t>> WholeFileStart(const std::string& file)
{
    const TTextDocument document = PlainText(file);
    if (document.format.fromCharacters)
        return std::nullopt;
    return std::pair(document.format, file.size() - document.text.size());
}

std::optional<std::pair<TTextFormat, std::size_t>> ProbeStart(const TPlainTextProbe& probe)
{
    const std::optional<TPlainTextStart> start = probe.Start();
    return start ? std::optional(std::pair(start->format, start->markSize)) : std::nullopt;
}

} // namespace

// The probe holds only the bytes that tell the encoding, so a long file is not held to be told;
// what it tells must be what the whole file tells, at whichever piece it first says so.
TEST_CASE("a file read a piece at a time is told as the whole file is, as soon as its bytes tell")
{
    const std::string korean = Utf8(u8"한국어 문장입니다. 둘째 줄입니다.\r\n");
    const std::string cp949 = Repeated(KoreanProse, 400);
    const std::string sparse = Repeated(std::string(KoreanProse).substr(0, 2) + Repeated("plain words\r\n", 40), 1500);
    const std::string noAscii = Repeated("\xb0\xa1", 3000); // the sample ends inside it
    struct Tail {
        const char* name;
        std::string bytes;
        bool tells; // the sample ends before the file does
    };
    const Tail tails[] = {
        {"code page 949", cp949, true},
        {"UTF-8", Repeated(korean, 300), true},
        {"code page 949 valid as UTF-8", Repeated(std::string(KoreanInDisguise[0]) + "\r\n", 300), true},
        {"UTF-8 with a stray byte", Repeated(korean, 20) + '\xa0' + Repeated(korean, 280), true},
        {"a few syllables, cut off at the end", Repeated(korean, 3) + korean.substr(0, 4), false},
        {"bytes beyond ASCII few and far between", sparse, true},
        {"a long stretch without ASCII", noAscii, true},
        {"a long stretch without ASCII, cut off", noAscii.substr(0, 2070), false},
        {"a NUL, then code page 949", std::string(1, '\0') + cp949, true},
        {"ASCII to the end", Repeated("plain words\r\n", 100), false},
    };
    const std::size_t asciiSizes[] = {0, 31, 32, 33, 1000, Utf16SampleSize - 1, Utf16SampleSize, 200001};
    std::vector<std::pair<std::string, std::string>> files; // name, bytes
    for (const Tail& tail : tails) {
        for (const std::size_t size : asciiSizes) {
            std::string ascii = Repeated("plain ascii words\t", int(size / 18 + 1)).substr(0, size);
            files.emplace_back(
                std::string(tail.name) + " after " + std::to_string(size) + " ASCII", ascii + tail.bytes);
        }
    }
    const std::string utf16
        = Repeated(Utf16(u"가나다라마바사아자차카타파하 한국어 문장입니다.\r\n", std::endian::little), 3000);
    files.emplace_back("UTF-16 without a mark", utf16);
    files.emplace_back("UTF-16 without a mark, an odd byte at the end", utf16 + "x");
    files.emplace_back("UTF-16 with a mark", "\xff\xfe" + utf16);
    files.emplace_back("UTF-8 with a mark", "\xef\xbb\xbf" + Repeated("ascii\r\n", 20000) + cp949);
    files.emplace_back("code page 949 after NULs", std::string(100000, '\0') + cp949);
    Random random(17);
    for (const auto& entry : files) {
        const std::string& file = entry.second;
        CAPTURE(entry.first);
        const auto whole = WholeFileStart(file);
        for (const std::size_t largest : {std::size_t{7}, std::size_t{5000}, std::size_t{1} << 20}) {
            TPlainTextProbe probe;
            std::optional<std::size_t> settledAt;
            for (std::size_t taken = 0; taken < file.size();) {
                const std::size_t piece = std::min(file.size() - taken, 1 + random.Below(largest));
                probe.Take(std::string_view(file).substr(taken, piece));
                taken += piece;
                if (!settledAt && (largest > 7 || taken % 4096 < 7) && probe.Settled()) {
                    settledAt = taken;
                    CHECK(ProbeStart(probe) == whole);
                }
            }
            CHECK(ProbeStart(probe) == whole);
        }
    }
    for (const Tail& tail : tails) {
        CAPTURE(tail.name);
        TPlainTextProbe probe;
        probe.Take(Repeated("plain ascii words\r\n", 10000) + tail.bytes);
        CHECK(probe.Settled() == tail.tells);
    }
}

// Near the line between the readings, what stands in front of a lone syllable decides: the
// probe keeps as much of it as the whole text shows.
TEST_CASE("a lone syllable after ASCII is told by the probe as by the whole text")
{
    const std::vector<std::string> syllables = CommonAmbiguousSyllables();
    const char* const words[] = {"word", " ", "          ", "\t", "42", "\r\n", ",", "Kelvo", "\xb0", "\n"};
    Random random(5);
    int cp949 = 0;
    for (int tried = 0; tried < 3000; ++tried) {
        std::string file;
        for (std::size_t count = random.Below(40); count > 0; --count)
            file += words[random.Below(std::size(words))];
        for (std::size_t count = 1 + random.Below(2); count > 0; --count)
            file += syllables[random.Below(syllables.size())] + words[random.Below(std::size(words))];
        CAPTURE(file);
        TPlainTextProbe probe;
        for (std::size_t taken = 0; taken < file.size(); ++taken)
            probe.Take(std::string_view(file).substr(taken, 1));
        const auto whole = WholeFileStart(file);
        CHECK(ProbeStart(probe) == whole);
        cp949 += whole && whole->first.encoding == TTextEncoding::Cp949;
    }
    CHECK(cp949 > 300); // both readings come up
}

// The probe costs a sample a piece at a time, cut at an ASCII byte that no code-page-949 pair
// ends in: one below 0x40, or any after ASCII ('@' and the signs after 'Z' and 'z' end pairs as
// the letters do). Both readings begin a character there, whatever comes before (a pair's first
// byte, part of a UTF-8 sequence).
TEST_CASE("both readings begin a character at an ASCII byte that no pair ends in")
{
    const std::string belowTrails[] = {"\r\n\xb0\xa1", "\n\xea\xb0\x80", ",\xb0\xa1", "\x01\xb0", "?\xea\xb0"};
    const std::string afterAscii[] = {"@\xea\xb0", "z\xb0\xa1", "~\xb0"};
    for (const TTextEncoding encoding : {TTextEncoding::Cp949, TTextEncoding::Utf8}) {
        for (int first = 0; first < 256; ++first) {
            for (int second = 0; second < 256; ++second) {
                const std::string before{'a', char(first), char(second)};
                const auto check = [&](const std::string& after) {
                    if (DecodeText(before + after, encoding)
                        != DecodeText(before, encoding) + DecodeText(after, encoding))
                        FAIL_CHECK("not at " << first << " " << second << " " << after);
                };
                std::for_each(std::begin(belowTrails), std::end(belowTrails), check);
                if (second < 0x80)
                    std::for_each(std::begin(afterAscii), std::end(afterAscii), check);
            }
        }
    }
    // '@' ends a pair.
    CHECK(DecodeText("\xfe@", TTextEncoding::Cp949).size() == 1);
}

// A line of ASCII with a byte beyond it here and there makes a sample as long as the line: the
// probe costs it in pieces, which must add up to the whole sample's cost. Cut after every kind of
// byte (blanks in long runs across the pieces, letters after syllables, damage, a lead at the
// end), both readings near a tie: the probe tells what the whole text tells.
TEST_CASE("a long line with bytes beyond ASCII few and far between is told as the whole text")
{
    const std::vector<std::string> syllables = CommonAmbiguousSyllables();
    const std::string highs[] = {"\xc7\xd1", Utf8(u8"한"), Utf8(u8"é"), Utf8(u8"한"), "\xb0", "\x80", "\xff",
        "\xe0\xa0", "\xc8\xa4z", "\xb0\xa1,", "\xc3\xb9\xc2\xb0"};
    const char* const words[] = {"word", "Kelvo", "42", ",", "\r\n", "(", "x", "@", "~", "?"};
    Random random(29);
    int cp949 = 0;
    constexpr int files = 80;
    for (int tried = 0; tried < files; ++tried) {
        std::string file;
        const std::size_t stretches = 2 + random.Below(tried % 8 == 0 ? 1500 : 30);
        for (std::size_t stretch = 0; stretch < stretches; ++stretch) {
            for (std::size_t count = random.Below(tried % 8 == 0 ? 20 : 4000); count > 0; --count) {
                if (random.Below(3) == 0)
                    file += std::string(1 + random.Below(3), " \t"[random.Below(2)]);
                else
                    file += words[random.Below(std::size(words))];
            }
            if (tried % 8 != 0 && random.Below(4) == 0)
                file += std::string(random.Below(70000), " \t"[random.Below(2)]) + " \t";
            file += random.Below(3) < 1 + tried % 2 ? highs[random.Below(std::size(highs))]
                                                    : syllables[random.Below(syllables.size())];
        }
        if (random.Below(3) == 0)
            file += "\xc7\xd1\xb1\xdb\xc7"; // a lead cut off at the end
        CAPTURE(tried);
        CAPTURE(file.size());
        const auto whole = WholeFileStart(file);
        for (const std::size_t largest : {std::size_t{3}, std::size_t{100000}}) {
            TPlainTextProbe probe;
            for (std::size_t taken = 0; taken < file.size();) {
                const std::size_t piece = std::min(file.size() - taken, 1 + random.Below(largest));
                probe.Take(std::string_view(file).substr(taken, piece));
                taken += piece;
            }
            CHECK(ProbeStart(probe) == whole);
        }
        cp949 += whole && whole->first.encoding == TTextEncoding::Cp949;
    }
    // Both readings come up.
    CHECK(cp949 > files / 5);
    CHECK(cp949 < files * 4 / 5);
}
