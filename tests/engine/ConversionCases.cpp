/*
 * Makes the inputs for comparing two converters: option sets from a bit mask, texts chosen by
 * hand, texts drawn from a seeded generator, and texts measured so that a break or a long line
 * falls on a 64-byte or 64 KiB edge. BlockEdgeText and ShortLineText draw from the caller's
 * generator and advance it, so the order of calls decides the text. Describe and Mismatch turn a
 * failing input into readable text.
 */
#include "ConversionCases.h"

#include "LineRules.h"
#include "ShownBytes.h"

namespace kelvo::test {

using namespace std::string_literals;

namespace {

constexpr std::size_t region = std::size_t{1} << 16; // the converter's

} // namespace

TConvertOptions OptionsFor(unsigned switches, std::pair<int, int> counts, const std::vector<TByteString>& prefixes)
{
    // Shift binds tighter than &, so this reads one bit: switches 9 (binary 1001) turns on
    // RemoveLeadingSpaces and JoinLines. Bits above 8 have no effect.
    const auto on = [switches](int bit) { return (switches >> bit & 1u) != 0; };
    return {.RemoveLeadingSpaces = on(0),
        .LeadingSpaceCount = counts.first,
        .ExpandTabs = on(1),
        .TabSpaceCount = counts.second,
        .CollapseBlankLines = on(2),
        .JoinLines = on(3),
        .JoinSkipSpaceStart = on(4),
        .JoinSkipDigitStart = on(5),
        .JoinSkipSymbolStart = on(6),
        .JoinAddSpace = on(7),
        .JoinSkipPrefixes = on(8),
        .SkipPrefixes = prefixes};
}

// For switches 9, counts 2 and 4 and the prefix #, the result is: lead on 2, tabs off 4, collapse
// 0, join 1 space/digit/symbol/add/prefixes 00000 [#]
std::string Describe(const TConvertOptions& o)
{
    const auto flag = [](bool on) { return on ? '1' : '0'; };
    std::string shown = o.RemoveLeadingSpaces ? "lead on " : "lead off ";
    shown += std::to_string(o.LeadingSpaceCount);
    shown += o.ExpandTabs ? ", tabs on " : ", tabs off ";
    shown += std::to_string(o.TabSpaceCount);
    shown += ", collapse ";
    shown += flag(o.CollapseBlankLines);
    shown += ", join ";
    shown += flag(o.JoinLines);
    shown += " space/digit/symbol/add/prefixes ";
    for (const bool on :
        {o.JoinSkipSpaceStart, o.JoinSkipDigitStart, o.JoinSkipSymbolStart, o.JoinAddSpace, o.JoinSkipPrefixes})
        shown += flag(on);
    shown += ' ';
    for (const TByteString& p : o.SkipPrefixes)
        ((shown += '[') += Shown(p)) += ']';
    return shown;
}

// Counts of 0 and -1 matter because a pass with such a count must do nothing even when its switch
// is on.
const std::pair<int, int> countPairs[8] = {{2, 4}, {1, 1}, {3, 2}, {0, 0}, {-1, 100}, {100, 3}, {5, 17}, {4, 33}};

const std::vector<TByteString> prefixLists[3] = {
    {},
    {"#"},
    {"", "\"", "  #", "\t", "ab", "Q", "   "},
};

std::vector<TByteString> TrickyTexts()
{
    // The s suffix keeps the bytes after a NUL, which a plain literal would lose. After the 62 x,
    // the tab is byte 62, CR 63 and LF 64, so the pair straddles the first block edge. The runs of
    // 100, 99 and 101 spaces surround the leading count of 100.
    return {
        "",
        "\r\n",
        "\n\r",
        "a\r\r\nb\rc\n",
        "\0a"s,
        "a\r\n  \0b"s,
        "    x\r\n x\r\n  \r\n\t  x\r\n   \t\r\n",
        "a\r\n\r\n \r\n\t\r\n\x0c\r\nb\r\n\r\n",
        "  one\r\n  two\r\n\r\n\r\n\tthree\r\nfour",
        "1. a\r\nb\r\n#c\r\n\"d\"\r\n`e\r\n_f\r\n\x7fg\r\n\xa1\xa1h\r\n\xb0\xa1i",
        "\t#a\r\n  #b\r\n\t\tc\r\n\t \t\r\nQq\r\nqQ\r\nab\r\nabc",
        "a  \r\n  b\r\n\x1a\r\n@\r\n[\r\n{\r\n9\r\n:\r\n/",
        std::string(62, 'x') + "\t\r\n\t" + std::string(60, ' ') + "\t\t\n\r" + std::string(64, '\t') + "\r",
        std::string(100, ' ') + "\tx\r\n" + std::string(99, ' ') + "\r\n" + std::string(101, ' ') + "#\n"
            + std::string(70, ' '),
    };
}

std::vector<TByteString> RandomTexts(std::size_t count)
{
    static const char* const pieces[] = {
        " ",
        "  ",
        "   ",
        "\t",
        "\t\t",
        "\r",
        "\n",
        "\r\n",
        "\n\r",
        "\r\n\r\n",
        "a",
        "ab",
        "abc",
        "Q",
        "q",
        "1.",
        "9",
        "#",
        "\"",
        "`",
        "_",
        "@",
        "[",
        "{",
        "\x7f",
        "\x0c",
        "\x1a",
        "\xa1\xa1",
        "\xb0\xa1",
        "\xfe\xfe",
    };
    // The standard fixes this generator's sequence, and a remainder, unlike a library
    // distribution, gives the same pick with every standard library.
    std::mt19937 random(20240521);
    std::vector<TByteString> texts;
    for (std::size_t i = 0; i < count; ++i) {
        TByteString text;
        const unsigned length = random() % 120; // up to about 200 bytes: several 64-byte blocks
        for (unsigned k = 0; k < length; ++k)
            text += pieces[random() % std::size(pieces)];
        if (random() % 8 == 0 && !text.empty())
            text.insert(random() % text.size(), 1, '\0');
        texts.push_back(std::move(text));
    }
    return texts;
}

TByteString BlockEdgeText(std::mt19937& random, std::size_t size)
{
    static const char* const breaks[] = {"\r\n", "\n", "\r", "\n\r"};
    TByteString text;
    // The last line may pass size by up to 200 bytes: 199 of text and a two-byte break, added at
    // size - 1.
    while (text.size() < size) {
        TByteString line(random() % 200, 'a');
        for (char& c : line) {
            const unsigned kind = random() % 16;
            c = kind == 0 ? '\t' : kind < 4 ? ' ' : kind == 4 ? '#' : char(0xb0 + random() % 16);
        }
        if (random() % 6 == 0)
            line = TByteString(random() % 70, random() % 2 ? ' ' : '\t'); // blank, maybe long
        text += line + breaks[random() % std::size(breaks)];
    }
    return text;
}

TByteString ShortLineText(std::mt19937& random, std::size_t size)
{
    static const char* const lines[] = {"", "  ", "\t", " \t ", "a", "1.", "#x", "\t\tb", "   ", "\xb0\xa1"};
    static const char* const breaks[] = {"\r\n", "\n", "\r"};
    TByteString text;
    while (text.size() < size) {
        if (random() % 12 == 0)
            text += TByteString(20 + random() % 60, char(0xb0 + random() % 16));
        else
            text += lines[random() % std::size(lines)];
        // A CR break, an empty line and an LF break run together into one CR LF, so there can be
        // fewer lines than picks.
        text += breaks[random() % std::size(breaks)];
    }
    return text;
}

TByteString RegionEdgeText()
{
    std::mt19937 random(65536);
    TByteString text = BlockEdgeText(random, region - 300);
    // BlockEdgeText returned at most region - 100 bytes, so the subtraction cannot wrap. The
    // filling ends at region - 1, which puts CR on the region's last byte and LF on the next
    // region's first.
    text += TByteString(region - 1 - text.size(), 'x') + "\r\n"; // a CR LF across the region edge
    text += BlockEdgeText(random, region - 200) + TByteString(region + 500, '\t')
        + "\r\n";                         // a line longer than a region
    text += TByteString(3 * region, 'y'); // and one to the end, without a break
    return text;
}

TByteString MarkEdgeText()
{
    std::mt19937 random(131072);
    TByteString text = BlockEdgeText(random, region - 300);
    text += TByteString(region - 1 - text.size(), 'x') + "\r\n";
    // The tabs start one byte into the second region, after the LF.
    return text + TByteString(engine::RegionMarkedBytes + 200, '\t') + "\r\nend\r";
}

std::string Mismatch(
    const TConvertOptions& options, std::string_view text, std::string_view got, std::string_view expected)
{
    return Describe(options) + "\ntext:      " + Shown(text) + "\ngot:       " + Shown(got)
        + "\nexpected:  " + Shown(expected);
}

} // namespace kelvo::test
