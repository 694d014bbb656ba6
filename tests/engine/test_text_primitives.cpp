// The reference conversion's primitives, by their rules and at their edges.

#include "ShownBytes.h"
#include "TextPrimitives.h"

#include <doctest/doctest.h>

#include <limits>

using namespace kelvo;
using namespace kelvo::reference;
using namespace kelvo::test;
using namespace std::string_literals;

namespace {

// The lines in brackets, each shown as Shown does.
std::string ShownLines(const LineList& lines)
{
    // The brackets keep a list with no lines apart from a list with one empty line: the first
    // gives an empty string, the second still gives a pair of brackets.
    std::string shown;
    for (const TByteString& line : lines)
        ((shown += '[') += Shown(line)) += ']';
    return shown;
}

} // namespace

TEST_CASE("TextToLines ends lines at CR LF, a lone CR or a lone LF, and the text at its first NUL")
{
    // Texts with a NUL inside carry the s suffix. Without it std::string would be built from a
    // plain char pointer and stop at that NUL, so the case would test a shorter text than it
    // shows.
    const struct {
        const char* name;
        std::string text;
        LineList lines;
    } cases[] = {
        {"empty text", "", {}},
        {"one line, no break", "a", {"a"}},
        {"CR LF at the end adds no line", "a\r\n", {"a"}},
        {"two CR LF", "a\r\n\r\n", {"a", ""}},
        {"only CR LF", "\r\n", {""}},
        {"lone CR", "a\rb", {"a", "b"}},
        {"lone LF", "a\nb", {"a", "b"}},
        {"LF CR ends two lines", "a\n\rb", {"a", "", "b"}},
        {"CR CR LF ends two lines", "a\r\r\nb", {"a", "", "b"}},
        {"lone CR at the end", "a\r", {"a"}},
        {"LF LF", "\n\n", {"", ""}},
        {"NUL ends the text", "a\0b\r\nc"s, {"a"}},
        {"NUL first", "\0a"s, {}},
        {"NUL right after a break", "a\r\n\0b"s, {"a"}},
        {"other bytes stay", "\t\x0c\x1a\xb0\xa1\x7f \r\n", {"\t\x0c\x1a\xb0\xa1\x7f "}},
    };
    for (const auto& c : cases) {
        INFO(c.name);
        CHECK(ShownLines(TextToLines(c.text)) == ShownLines(c.lines));
    }
}

TEST_CASE("LinesToText puts CR LF after every line, and TextToLines gives the lines back")
{
    // The lines here hold no CR, LF or NUL. A line with one of these inside could not come back as
    // it was, since TextToLines would split it or end the text there.
    const struct {
        LineList lines;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{""}, "\r\n"},
        {{"a", "b"}, "a\r\nb\r\n"},
        {{" \t", "", "\xb0\xa1"}, " \t\r\n\r\n\xb0\xa1\r\n"},
    };
    for (const auto& c : cases) {
        INFO(ShownLines(c.lines));
        const TByteString text = LinesToText(c.lines);
        CHECK(Shown(text) == Shown(c.text));
        // The way back also tells no lines from one empty line: {} becomes "" and again {}, while
        // {""} becomes one CR LF and again {""}.
        CHECK(ShownLines(TextToLines(text)) == ShownLines(c.lines));
    }
}

TEST_CASE("IsBlankLine: every byte 0x00..0x20, the empty line included")
{
    // Built byte by byte because its first byte is NUL, at which a plain literal would end.
    std::string everyBlankByte;
    for (int c = 0x00; c <= 0x20; ++c)
        everyBlankByte += char(c);
    // One byte above 0x20 anywhere makes the line not blank. The 0xa1 bytes also catch a
    // comparison through signed char, where they would be negative and so pass as below 0x20.
    const struct {
        std::string line;
        bool blank;
    } cases[] = {
        {"", true},
        {"  \t \t", true},
        {"\x0c", true},
        {"\x1a", true},
        {everyBlankByte, true},
        {"!", false},
        {"\x7f", false},
        {"\xa1\xa1", false}, // the ideographic space
        {"   a", false},
        {"a   ", false},
    };
    for (const auto& c : cases) {
        INFO(Shown(c.line));
        CHECK(IsBlankLine(c.line) == c.blank);
    }
}

TEST_CASE("SubBytes counts from 1, an index below 1 as 1, and stops at the end")
{
    // With index and count both at 2147483647, their sum does not fit an int, so the end has to be
    // limited without adding the two.
    const int most = std::numeric_limits<std::int32_t>::max();
    const struct {
        const char* name;
        std::string s;
        int index, count;
        std::string result;
    } cases[] = {
        {"count past the end", "abc", 2, 10, "bc"},
        {"index past the end", "abc", 4, 1, ""},
        {"index 0 counts as 1", "abc", 0, 2, "ab"},
        {"negative index counts as 1", "abc", -5, 1, "a"},
        {"negative count", "abc", 1, -1, ""},
        {"count 0", "abc", 3, 0, ""},
        {"last byte", "abc", 3, 1, "c"},
        {"largest index and count", "abc", most, most, ""},
        {"empty string", "", 1, 1, ""},
    };
    for (const auto& c : cases) {
        INFO(c.name);
        CHECK(SubBytes(c.s, c.index, c.count) == c.result);
    }
}

TEST_CASE("HasPrefix folds only a-z when it ignores case")
{
    // The unfolded pairs differ by 0x20, just as a and A do. Grave accent (0x60) and left brace
    // (0x7b) sit directly before a and after z, so a range one too wide on either side fails.
    const struct {
        const char* name;
        std::string s, prefix;
        bool ignoreCase, result;
    } cases[] = {
        {"two spaces before x", "  x", "  ", true, true},
        {"prefix longer than s", " ", "  ", true, false},
        {"empty prefix", "abc", "", false, true},
        {"empty prefix of empty s", "", "", false, true},
        {"folded: abc has AB", "abc", "AB", true, true},
        {"folded: ABC has ab", "ABC", "ab", true, true},
        {"exact: abc has not AB", "abc", "AB", false, false},
        {"0xE0 is not folded", "\xe0", "\xc0", true, false},
        {"grave accent is not folded", "`", "@", true, false},
        {"left brace is not folded", "{", "[", true, false},
        {"Hangul, exact", "\xb0\xa1x", "\xb0\xa1", false, true},
    };
    for (const auto& c : cases) {
        INFO(c.name);
        CHECK(HasPrefix(c.s, c.prefix, c.ignoreCase) == c.result);
    }
}

TEST_CASE("ReplaceAll replaces every occurrence left to right, and never inside a replacement")
{
    // In "aaa" the match at byte 0 gives "b", the search goes on at byte 2, and the single "a"
    // left is copied: "ba". Folding serves the comparison only, so "x" and "X" keep their case in
    // "x-X-".
    const struct {
        const char* name;
        std::string text, find, replacement;
        bool ignoreCase;
        std::string result;
    } cases[] = {
        {"tabs", "a\tb\t", "\t", "  ", true, "a  b  "},
        {"no match", "ab", "\t", "  ", true, "ab"},
        {"empty text", "", "\t", "  ", true, ""},
        {"replacement is not searched again", "a\tb", "\t", "\t\t", false, "a\t\tb"},
        {"matches do not overlap", "aaa", "aa", "b", false, "ba"},
        {"short tail is copied", "abc", "cd", "x", false, "abc"},
        {"case folded", "xAbXaB", "ab", "-", true, "x-X-"},
        {"case kept", "xAbXab", "ab", "-", false, "xAbX-"},
        {"empty find", "ab", "", "-", false, "ab"},
    };
    for (const auto& c : cases) {
        INFO(c.name);
        CHECK(Shown(ReplaceAll(c.text, c.find, c.replacement, c.ignoreCase)) == Shown(c.result));
    }
}

TEST_CASE("the case table folds only a-z, and is built once")
{
    const auto& table = CaseTable();
    // Equal addresses show that both calls return the same object.
    CHECK(&CaseTable() == &table);
    for (int c = 0x00; c <= 0x7f; ++c) {
        INFO(c);
        // For example, a (0x61) must give A (0x41), while 0x60 and 0x7b must give themselves. The
        // cast compares numbers instead of characters.
        CHECK(int(table[c]) == (c >= 'a' && c <= 'z' ? c - 0x20 : c));
    }
    // This loop goes on to 0xff, past the range checked above. A second byte mapped to the tab
    // would equal a tab in a comparison through this table.
    for (int c = 0x00; c <= 0xff; ++c) {
        INFO(c);
        // The inner parentheses make the condition one bool, as doctest cannot take an expression
        // with || apart.
        CHECK((c == '\t' || table[c] != '\t')); // only the tab maps to the tab
    }
}
