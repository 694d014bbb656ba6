// ConvertText on the cases its rules name: each pass alone, their order, pass 4's break
// lines, start strings and first-byte classes; and the counts taken from a spin edit's value.

#include "ConvertText.h"
#include "ShownBytes.h"

#include <doctest/doctest.h>

#include <cmath>
#include <limits>

using namespace kelvo;
using namespace kelvo::test;
using namespace std::string_literals;

namespace {

// The four flags go by position, in the order space, digit, symbol, added space. Start strings
// stay at their defaults here; JoinSkipping sets those.
TConvertOptions Join(bool skipSpace, bool skipDigit, bool skipSymbol, bool addSpace)
{
    return {.JoinLines = true,
        .JoinSkipSpaceStart = skipSpace,
        .JoinSkipDigitStart = skipDigit,
        .JoinSkipSymbolStart = skipSymbol,
        .JoinAddSpace = addSpace};
}

// Sets both the switch and the list, as the list has no effect alone: the row "start string,
// switch clear" fills only the list and gets its lines joined.
TConvertOptions JoinSkipping(std::vector<TByteString> prefixes)
{
    return {.JoinLines = true, .JoinSkipPrefixes = true, .SkipPrefixes = std::move(prefixes)};
}

// Ticks the switch along with the count. The row "count unticked" builds its options by hand
// because it needs the count without the switch.
TConvertOptions Leading(std::int32_t count)
{
    return {.RemoveLeadingSpaces = true, .LeadingSpaceCount = count};
}

TConvertOptions Tabs(std::int32_t count)
{
    return {.ExpandTabs = true, .TabSpaceCount = count};
}

// Works on its own copy of the options, so pass 2 can be added to any other set without changing
// it.
TConvertOptions WithTabs(TConvertOptions options, std::int32_t count)
{
    options.ExpandTabs = true;
    options.TabSpaceCount = count;
    return options;
}

const TConvertOptions noPass;
const TConvertOptions joinOnly = Join(false, false, false, false);
const TConvertOptions skipDigit = Join(false, true, false, false);
const TConvertOptions addSpace = Join(false, false, false, true);
const TConvertOptions collapse{.CollapseBlankLines = true};

// Both texts are whole byte strings, breaks included, so a row can also state input that Lines
// cannot express.
struct TCase {
    const char* name;
    TByteString text;
    TConvertOptions options;
    TByteString result;
};

// A case written as lines, each followed by CR LF on both sides.
TCase Lines(const char* name, std::initializer_list<std::string_view> input, const TConvertOptions& options,
    std::initializer_list<std::string_view> output)
{
    // Input built here always ends in a break. Rows about a lone CR or LF, a missing last break, a
    // NUL or an empty text therefore fill TCase directly.
    return {name, CrLfText(input), options, CrLfText(output)};
}

} // namespace

TEST_CASE("each pass, their order, and pass 4's break lines")
{
    // Traced through the last row: pass 1 takes two spaces off "  one" and "  two", pass 2 turns
    // the tab before "three" into four spaces, and pass 3 leaves one of the two blank lines. Pass
    // 4 ends the paragraph there and puts a space before each joined line, so "three" follows five
    // spaces.
    const TConvertOptions example{.RemoveLeadingSpaces = true,
        .LeadingSpaceCount = 2,
        .ExpandTabs = true,
        .TabSpaceCount = 4,
        .CollapseBlankLines = true,
        .JoinLines = true,
        .JoinAddSpace = true};
    // In the join rows a blank or break line writes CR LF and then its own bytes, which begin the
    // next paragraph, and one more CR LF ends the text. So "a", "  ", "b" gives "a" and "  b", a
    // blank first line leaves an empty line above it, and empty text gives a single CR LF. In the
    // leading-space rows a line loses spaces only if it begins with the full count: " x" stays
    // whole at count 2. Text holding a NUL needs the s suffix, or the literal would end at the
    // NUL.
    const TCase cases[] = {
        {"no pass: breaks become CR LF", "a\nb\rc", noPass, "a\r\nb\r\nc\r\n"},
        {"no pass: empty text", "", noPass, ""},
        {"no pass: NUL ends the text", "a\r\nb\0c\r\n"s, noPass, "a\r\nb\r\n"},

        Lines("leading spaces 2", {"    x", " x", "  ", "\t  x", "  x"}, Leading(2), {"  x", " x", "", "\t  x", "x"}),
        Lines("leading spaces 2, line shorter", {" "}, Leading(2), {" "}),
        Lines("leading spaces, count 0", {"  x"}, Leading(0), {"  x"}),
        Lines("leading spaces, count -1", {"  x"}, Leading(-1), {"  x"}),
        Lines("leading spaces, count unticked", {"  x"}, TConvertOptions{.LeadingSpaceCount = 2}, {"  x"}),
        Lines("leading spaces 2, then tabs 4", {"\tx", "  \ty"}, WithTabs(Leading(2), 4), {"    x", "    y"}),
        Lines("tabs 3, whatever the column", {"a\tb\t"}, Tabs(3), {"a   b   "}),
        Lines("tabs 1", {"\t\ta"}, Tabs(1), {"  a"}),
        Lines("tabs, count 0", {"a\tb"}, Tabs(0), {"a\tb"}),
        Lines("tabs, count -3", {"a\tb"}, Tabs(-3), {"a\tb"}),

        Lines("collapse: inner run", {"a", "", "  ", "", "b"}, collapse, {"a", "", "b"}),
        Lines("collapse: first blank line kept unchanged", {"a", "  ", "", "b"}, collapse, {"a", "  ", "b"}),
        Lines("collapse: runs at both ends", {"", "", "a", "", "", ""}, collapse, {"", "a", ""}),
        Lines("collapse: control bytes are blank", {"a", "\x0c", "\t\x1a", "b"}, collapse, {"a", "\x0c", "b"}),

        Lines("join: two paragraphs", {"a", "b", "", "c", "d"}, joinOnly, {"ab", "cd"}),
        Lines("join: last paragraph emitted", {"a", "b"}, joinOnly, {"ab"}),
        Lines("join: trailing blank line", {"a", ""}, joinOnly, {"a", ""}),
        Lines("join: starts with a blank line", {"", "a", "b"}, joinOnly, {"", "ab"}),
        Lines("join: starts with a break line", {"1. a", "b"}, skipDigit, {"", "1. ab"}),
        Lines("join: run of blank lines", {"a", "", "", "", "b"}, joinOnly, {"a", "", "", "b"}),
        Lines("join: blank line bytes begin the paragraph", {"a", " ", "  ", "b"}, joinOnly, {"a", " ", "  b"}),
        Lines("join: one blank line", {"a", "  ", "b"}, joinOnly, {"a", "  b"}),
        Lines("join: blank line before a break line", {"a", "", "1. x"}, skipDigit, {"a", "", "1. x"}),
        Lines("join, space: paragraphs", {"a", "b", "", "c"}, addSpace, {" a b", " c"}),
        Lines("join, space: after blank bytes", {"a", "  ", "b"}, addSpace, {" a", "   b"}),
        Lines("join, space: never before a break line", {"a", "1. b", "c"}, Join(false, true, false, true),
            {" a", "1. b c"}),
        {"join: empty text", "", joinOnly, "\r\n"},
        Lines("join: one empty line", {""}, joinOnly, {"", ""}),
        Lines("join: one blank line alone", {"  "}, joinOnly, {"", "  "}),
        Lines("join: all spaces kept", {"a  ", "  b"}, joinOnly, {"a    b"}),

        Lines("start string", {"a", "#b"}, JoinSkipping({"#"}), {"a", "#b"}),
        Lines("start string, switch clear", {"a", "#b"}, TConvertOptions{.JoinLines = true, .SkipPrefixes = {"#"}},
            {"a#b"}),
        Lines("start string empty", {"a", "#b"}, JoinSkipping({""}), {"a#b"}),
        Lines("start string case-sensitive", {"a", "qb"}, JoinSkipping({"Q"}), {"aqb"}),
        Lines("start string longer than the line", {"a", "ab"}, JoinSkipping({"abc"}), {"aab"}),
        Lines("start string before class", {"a", "xy", "z"}, JoinSkipping({"", "q", "x"}), {"a", "xyz"}),
        Lines("start string seen after tab expansion", {"a", "\t#b", "\tc"}, WithTabs(JoinSkipping({"  #"}), 2),
            {"a", "  #b  c"}),
        Lines("start string tab gone after expansion", {"a", "\tb"}, WithTabs(JoinSkipping({"\t"}), 2), {"a  b"}),
        Lines("start string spans two tabs", {"a", "\t\tb", "\tc"}, WithTabs(JoinSkipping({"   "}), 2),
            {"a", "    b  c"}),

        Lines("class: tab is a symbol", {"a", "\tb"}, Join(false, false, true, false), {"a", "\tb"}),
        Lines("class: tab is not a space", {"a", "\tb"}, Join(true, false, false, false), {"a\tb"}),
        Lines(
            "class: expanded tab is a space", {"a", "\tb"}, WithTabs(Join(true, false, false, false), 2), {"a", "  b"}),

        {"worked example", "  one\r\n  two\r\n\r\n\r\n\tthree\r\nfour", example,
            CrLfText({" one two", "     three four"})},
    };
    // CHECK lets the remaining rows run after a mismatch, and INFO names the row that failed.
    for (const TCase& c : cases) {
        INFO(c.name);
        CHECK(Shown(ConvertText(c.text, c.options)) == Shown(c.result));
    }
}

// A line is kept apart exactly when the field of its first byte's class is set.
TEST_CASE("pass 4 keeps a line apart by the class of its first byte")
{
    // The bytes sit at the edges of each class. Only 0x20 is a space, and 0x30 to 0x39 are digits.
    // The backtick 0x60 belongs to no class although 0x5f and 0x7b are symbols, and the bytes
    // tested from 0x80 up have no class either.
    const struct {
        int byte;
        std::string_view byteClass;
    } rows[] = {
        {0x01, "symbol"},
        {0x09, "symbol"},
        {0x1f, "symbol"},
        {0x20, "space"},
        {0x21, "symbol"},
        {0x2f, "symbol"},
        {0x30, "digit"},
        {0x39, "digit"},
        {0x3a, "symbol"},
        {0x40, "symbol"},
        {0x41, "none"},
        {0x5a, "none"},
        {0x5b, "symbol"},
        {0x5f, "symbol"},
        {0x60, "none"},
        {0x61, "none"},
        {0x7a, "none"},
        {0x7b, "symbol"},
        {0x7f, "symbol"},
        {0x80, "none"},
        {0xa1, "none"},
        {0xb0, "none"},
        {0xfe, "none"},
        {0xff, "none"},
    };
    // The names are compared with byteClass below, so they must be spelled the same. "every"
    // matches no class name and is handled apart.
    const struct {
        std::string_view field;
        TConvertOptions options;
    } fields[] = {
        {"space", Join(true, false, false, false)},
        {"digit", Join(false, true, false, false)},
        {"symbol", Join(false, false, true, false)},
        {"every", Join(true, true, true, false)},
    };
    for (const auto& row : rows)
        for (const auto& [field, options] : fields) {
            INFO("first byte " << row.byte << ", field " << field);
            // The bytes after the first keep the line from being blank. A line of 0x09 or 0x20
            // alone would be blank and start a paragraph whatever the field, hiding the effect of
            // the class.
            const TByteString line = TByteString(1, char(row.byte)) + "\xa1\xa1x";
            // The test for "none" matters for the "every" field, where a letter or a high byte
            // must still be joined.
            const bool keptApart = row.byteClass != "none" && (row.byteClass == field || field == "every");
            // No field adds a space, so a joined line follows "a" directly: 0x30 under "space"
            // gives one line starting "a0", under "digit" two lines.
            const TByteString expected = keptApart ? CrLfText({"a", line}) : CrLfText({"a" + line});
            CHECK(Shown(ConvertText(CrLfText({"a", line}), options)) == Shown(expected));
        }
}

TEST_CASE("ValueToCount truncates toward zero within the 32-bit range")
{
    // -2.7 to -2 tells truncation from rounding down, which would give -3, and 0.99 to 0 tells it
    // from rounding to nearest. Values beyond the range, such as 1e12, stop at the nearest limit,
    // and NaN gives 0; a plain cast of either to a 32-bit integer is undefined in C++.
    const struct {
        double value;
        std::int32_t count;
    } cases[] = {
        {100.0, 100},
        {0.99, 0},
        {-0.5, 0},
        {3.9, 3},
        {-2.7, -2},
        {1e12, std::numeric_limits<std::int32_t>::max()},
        {-1e12, std::numeric_limits<std::int32_t>::min()},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        INFO(c.value);
        CHECK(ValueToCount(c.value) == c.count);
    }
}
