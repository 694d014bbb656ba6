// Decoding document bytes for display and encoding characters, code page 949 as Windows has
// it; the other code pages that Rich Text Format names.

#include "Cp949LookAlikes.h"
#include "Cp949Table.h"
#include "ShowText.h"
#include "TextEncoding.h"

#include <doctest/doctest.h>

using namespace kelvo::documents;
using namespace std::string_literals;

// Checks the conversions between document bytes and UTF-16 in both directions, table by table;
// CAPTURE names the row that fails. Decoding puts U+FFFD where bytes give no character. Encoding
// comes in three strengths: one substitutes, one returns nothing when a character has no bytes,
// and one for saving tries look-alikes and counts what it changed. The later cases deal with whole
// files: that a large text stays in its buffer, which bytes a saved file gets, and when a text's
// start is enough to tell its encoding.
TEST_CASE("decoding")
{
    struct Case {
        const char* name;
        std::string bytes;
        TTextEncoding encoding;
        std::u16string text;
    };
    const auto cp949 = TTextEncoding::Cp949;
    const auto utf8 = TTextEncoding::Utf8;
    // A lead byte without a valid trail byte costs only itself: in \xb0 followed by a space, the
    // space survives. The well-formed pair \xa2\xe8 goes as a whole and gives one U+FFFD, while a
    // UTF-8 sequence cut after \xea\xb0 gives one for each byte. The literal with \xff is split
    // because a hex escape would take the b as another digit.
    const Case cases[] = {
        {"cp949 hangul", "\xb0\xa1\xb3\xaa", cp949, u"가나"},
        {"cp949 extended hangul", "\x8c\x63\x81\x41", cp949, u"똠갂"},
        {"cp949 backslash", "C:\\dir", cp949, u"C:\\dir"},
        {"cp949 lead byte before ascii", "\xb0 z", cp949, u"\uFFFD z"},
        {"cp949 lead byte at the end", "a\xb0", cp949, u"a\uFFFD"},
        {"cp949 pair without character", "\xa2\xe8z", cp949, u"\uFFFDz"},
        {"utf-8 invalid byte",
            "a\xff"
            "b",
            utf8, u"a\uFFFDb"},
        {"utf-8 cut at the end", "a\xea\xb0", utf8, u"a\uFFFD\uFFFD"},
        {"utf-8 beyond the plane", "\xf0\x9f\x98\x80", utf8, u"\U0001F600"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CHECK(DecodeText(c.bytes, c.encoding) == c.text);
        // In these encodings a text has no more UTF-16 units than bytes, so one unit per byte is
        // room enough: the four bytes of U+1F600 need two. DecodeTextInto returns the units it
        // wrote, and resize drops the rest.
        std::u16string into(c.bytes.size(), u'\0');
        into.resize(DecodeTextInto(c.bytes, c.encoding, into.data()));
        CHECK(into == c.text);
    }
}

TEST_CASE("encoding")
{
    struct Case {
        const char* name;
        std::u16string text;
        TTextEncoding encoding;
        std::string bytes;
    };
    const Case cases[] = {
        {"cp949 hangul and backslash", u"가똠\\", TTextEncoding::Cp949, "\xb0\xa1\x8c\x63\\"},
        {"cp949 lacks the character", u"a☃", TTextEncoding::Cp949, "a?"},
        {"cp949 beyond the plane", u"a😀b", TTextEncoding::Cp949, "a?b"},
        {"cp949 lone surrogate",
            u"a\xD800"
            u"b",
            TTextEncoding::Cp949, "a?b"},
        {"cp949 zero-width space left out", u"a\u200Bb", TTextEncoding::Cp949, "ab"},
        {"utf-8", u"가☃😀", TTextEncoding::Utf8, "가☃😀"},
        {"utf-8 lone surrogate", u"a\xDC00", TTextEncoding::Utf8, "a\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CHECK(EncodeText(c.text, c.encoding) == c.bytes);
    }
}

TEST_CASE("encoding to code page 949 exactly")
{
    struct Case {
        const char* name;
        std::u16string text;
        // An empty optional means that some character has no bytes; the empty text must give a
        // present, empty string instead.
        std::optional<std::string> bytes;
    };
    // One missing character fails the whole text: the bytes of 가 are not returned when ☃ follows.
    // The zero-width space, which EncodeText drops, fails here too.
    const Case cases[] = {
        {"empty", u"", ""},
        {"every character there", u"가 a", "\xb0\xa1 a"},
        {"one character missing", u"가☃", std::nullopt},
        {"replacement character", u"\uFFFD", std::nullopt},
        {"zero-width space", u"a\u200B", std::nullopt},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CHECK(EncodeCp949(c.text) == c.bytes);
    }
}

TEST_CASE("encoding exactly")
{
    struct Case {
        const char* name;
        std::u16string text;
        TTextEncoding encoding;
        std::optional<std::string> bytes;
    };
    const auto cp949 = TTextEncoding::Cp949;
    const auto utf8 = TTextEncoding::Utf8;
    // A real question mark must succeed, so failure cannot be read from a ? in the output.
    const Case cases[] = {
        {"cp949 empty", u"", cp949, ""},
        {"cp949 hangul", u"한글 ", cp949, "\xc7\xd1\xb1\xdb "},
        {"cp949 lacks the character", u"a☃", cp949, std::nullopt},
        {"cp949 question mark", u"?", cp949, "?"},
        {"utf-8 any character", u"한☃😀", utf8, "한☃😀"},
        {"utf-8 lone surrogate", u"\xD800", utf8, std::nullopt},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CHECK(EncodeExactly(c.text, c.encoding) == c.bytes);
    }
}

TEST_CASE("the code pages that documents name")
{
    struct Case {
        int codePage;
        std::string bytes;
        std::u16string text;
    };
    // High bytes differ by page, so a wrong choice shows: é is \xe9 in 1252 but \x8e in 10000, and
    // € is \x80 in 1252 but \xa4 in 28605.
    const Case cases[] = {
        {949, "\xb0\xa1", u"가"}, {65001, "\xea\xb0\x80", u"가"}, {1252, "caf\xe9 \x80 \xa9", u"café € ©"},
        {1251, "\xcf\xf0\xe8", u"При"}, {932, "\x82\xa0", u"あ"}, {936, "\xc4\xe3", u"你"}, {950, "\xa4\xa4", u"中"},
        {10000, "caf\x8e \xa9", u"café ©"}, {932, "a\x82", u"a\uFFFD"}, // a lead byte at the end
        // Code pages the system may know under names of their own.
        {20866, "\xc1\xc2", u"аб"}, {28592, "\xb1", u"ą"}, {28605, "\xa4", u"€"}, {20127, "abc", u"abc"},
        {12345, "\xb0\xa1", u"가"}, // no such code page: code page 949
    };
    for (const Case& c : cases) {
        CAPTURE(c.codePage);
        CHECK(DecodeCodePage(c.codePage, c.bytes) == c.text);
    }
}

// A document of tens of megabytes must not be copied on its way from the file.
TEST_CASE("plain text keeps its bytes where they are")
{
    struct Case {
        const char* name;
        std::string file;
        std::size_t markSize;
    };
    // The 64 letters make the string too long for the buffer that std::string keeps inside itself;
    // moving a string that fits there would copy its bytes to another address.
    const Case cases[] = {
        {"cp949", std::string("\xb0\xa1\r\n") + std::string(64, 'a'), 0},
        {"utf-8", "가\r\n" + std::string(64, 'a'), 0},
        {"utf-8 with mark", "\xef\xbb\xbf가\r\n" + std::string(64, 'a'), 3},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        std::string file = c.file;
        const char* start = file.data();
        const TTextDocument document = PlainTextDocument(std::move(file));
        // With a mark, the address must still be the start although the text lacks the three mark
        // bytes, so the rest has to move to the front of the same buffer.
        CHECK(static_cast<const void*>(document.text.data()) == static_cast<const void*>(start));
        CHECK(document.text == c.file.substr(c.markSize));
    }
}

TEST_CASE("every look-alike stands for a character that code page 949 lacks, and it has")
{
    std::size_t lookAlikes = 0;
    for (char32_t character = 0x80; character <= 0x10FFFF; ++character) {
        const std::optional<char16_t> lookAlike = Cp949LookAlike(character);
        if (!lookAlike)
            continue;
        CAPTURE(unsigned(character));
        ++lookAlikes;
        CHECK(TCp949Table::Shared().Code(character) == TCp949Table::NoBytes);
        // Encoding must succeed without a further substitution, so one lookup is enough.
        CHECK(EncodeCp949(std::u16string(1, *lookAlike)));
    }
    // Keeps the test from passing with nothing checked if the lookup found no look-alikes.
    CHECK(lookAlikes > 50);
}

TEST_CASE("saving characters in code page 949: look-alikes, else a question mark, and their count")
{
    struct Case {
        std::u16string text;
        std::string bytes;
        std::size_t replaced;
    };
    // Replacements are counted by character, not by byte: £5 ¥6 ₩7 counts 3 although each sign
    // becomes two bytes, and the emoji's surrogate pair counts 1. The dropped zero-width space
    // counts as well.
    const Case cases[] = {
        {u"가 a", "\xb0\xa1 a", 0},
        {u"—–\u2011", "\xa1\xaa--", 3},
        {u"• ◦", "\xa1\xa4 \xa1\xa4", 2},
        {u"© 2024", "\xa8\xcf 2024", 1},
        {u"«가»", "\xa1\xb6\xb0\xa1\xa1\xb7", 2},
        {u"a\u00A0b", "a b", 1},
        {u"£5 ¥6 ₩7",
            "\xa1\xcc"
            "5 \xa1\xcd"
            "6 \xa3\xdc"
            "7",
            3},
        {u"café", "cafe", 1},
        {u"😀 漢", "? \xf9\xd3", 1}, // 漢 is in KS X 1001
        {u"\u4E02", "?", 1},        // a Chinese character outside it
        {u"a\u200Bb", "ab", 1},     // shows nothing, written as nothing
        {u"\uFFFD", "?", 1},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        const TSavedCp949 saved = EncodeCp949ForSaving(c.text);
        CHECK(saved.bytes == c.bytes);
        CHECK(saved.replaced == c.replaced);
    }
}

TEST_CASE("the plain-text file of a document")
{
    struct Case {
        const char* name;
        std::string text;
        TTextFormat format;
        TFileEncoding encoding;
        std::string file;
        std::size_t replaced;
    };
    const auto cp949 = TTextEncoding::Cp949;
    const auto utf8 = TTextEncoding::Utf8;
    const auto rule = TFileEncoding::BySaveRule;
    // Under the save rule the last flag in the format decides: false keeps the bytes as read, even
    // an invalid \xff, and true gives code page 949 with look-alikes and no mark. So 가 • ☃ counts
    // 2, one for the dot and one for the ?. Asking for UTF-8 writes a mark in both rows, though
    // neither format has one.
    const Case cases[] = {
        {"cp949 read as it is", "\xb0\xa1\xff", {cp949, false, false}, rule, "\xb0\xa1\xff", 0},
        {"utf-8 read as it is keeps its bytes", "가•\xff", {utf8, false, false}, rule, "가•\xff", 0},
        {"utf-8 with its mark", "가", {utf8, true, false}, rule, "\xef\xbb\xbf가", 0},
        {"characters that fit code page 949", "\xb0\xa1", {cp949, false, true}, rule, "\xb0\xa1", 0},
        {"characters beyond it", "가 • ☃", {utf8, false, true}, rule, "\xb0\xa1 \xa1\xa4 ?", 2},
        {"utf-16 input, no mark", "가—", {utf8, true, true}, rule, "\xb0\xa1\xa1\xaa", 1},
        {"utf-8 asked for, from code page 949", "\xb0\xa1", {cp949, false, false}, TFileEncoding::Utf8,
            "\xef\xbb\xbf가", 0},
        {"utf-8 asked for, from utf-8", "가•", {utf8, false, true}, TFileEncoding::Utf8, "\xef\xbb\xbf가•", 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        const TPlainTextFile file(c.text, c.format, c.encoding);
        CHECK(std::string(file.Mark()) + std::string(file.Body()) == c.file);
        CHECK(file.Replaced() == c.replaced);
    }
}

TEST_CASE("a plain text's first bytes settle its encoding only when they hold all that tells it")
{
    const std::string korean = "\xc7\xd1\xb1\xdb \xb9\xae\xbc\xad\xc0\xd4\xb4\xcf\xb4\xd9.\r\n";
    std::string prose;
    while (prose.size() < 100000)
        prose += korean;
    const std::string ascii(100000, 'a');
    struct Case {
        const char* name;
        std::string first;
        bool whole;
        bool settled;
    };
    // ASCII reads the same in UTF-8 and code page 949, so a start of it settles nothing unless it
    // is the whole text or has a mark. The Korean bytes are not valid UTF-8, yet one line of 18
    // bytes is too short to settle it.
    const Case cases[] = {
        {"the whole text", ascii, true, true},
        {"a start of ASCII only", ascii, false, false},
        {"a start of Korean prose", prose, false, true},
        {"a short start", korean, false, false},
        {"a start with a mark", "\xef\xbb\xbf" + ascii, false, true},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        const std::optional<TPlainTextStart> start = PlainTextStartOf(c.first, c.whole);
        REQUIRE(start);
        CHECK(start->settled == c.settled);
    }
    // UTF-16 without a mark, cut after an odd number of bytes, is still read whole.
    std::string utf16;
    // Low byte first: U+D55C becomes \x5c\xd5, 80000 bytes in all, and the cut at 70001 splits a
    // unit.
    for (const char16_t unit : std::u16string(40000, u'\uD55C'))
        utf16 += {char(unit & 0xFF), char(unit >> 8)};
    CHECK_FALSE(PlainTextStartOf(utf16.substr(0, 70001), false));
}
