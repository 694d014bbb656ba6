/*
 * Gives byte strings the operations that a line-based conversion needs: splitting into lines and
 * joining them, blank and prefix tests, cutting and replacing. For a text without a NUL,
 * LinesToText undoes TextToLines, except that every break comes back as CR LF and a missing final
 * break is added. Case is folded for ASCII letters only, so bytes from 0x80 compare as they are.
 */
#include "TextPrimitives.h"

#include <algorithm>
#include <numeric>

namespace kelvo::reference {

namespace {

unsigned char AsciiUpper(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 0x20) : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b, unsigned char (*fold)(unsigned char))
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [fold](char x, char y) { return fold(static_cast<unsigned char>(x)) == fold(static_cast<unsigned char>(y)); });
}

unsigned char CaseTableUpper(unsigned char c)
{
    return CaseTable()[c];
}

// Position of the first match of find at or after from, or npos.
std::size_t FindFrom(std::string_view text, std::string_view find, std::size_t from, bool ignoreCase)
{
    if (!ignoreCase)
        return text.find(find, from);
    // Adding to at, instead of subtracting the lengths, avoids an unsigned wrap when find is
    // longer than text.
    for (std::size_t at = from; at + find.size() <= text.size(); ++at)
        if (SameIgnoringCase(text.substr(at, find.size()), find, CaseTableUpper))
            return at;
    return std::string_view::npos;
}

} // namespace

LineList TextToLines(std::string_view text)
{
    LineList lines;
    text = text.substr(0, text.find('\0'));
    // CR LF is one break but LF CR is two: \n\r gives two empty lines. A final break starts no
    // further line, so a\r\n gives one line, and an empty text gives none.
    for (std::size_t at = 0; at != text.size();) {
        const std::size_t lineStart = at;
        while (at != text.size() && text[at] != '\r' && text[at] != '\n')
            ++at;
        lines.emplace_back(text.substr(lineStart, at - lineStart));
        if (at != text.size() && text[at] == '\r')
            ++at;
        if (at != text.size() && text[at] == '\n')
            ++at;
    }
    return lines;
}

TByteString LinesToText(const LineList& lines)
{
    const std::size_t size = std::accumulate(lines.begin(), lines.end(), std::size_t{0},
        [](std::size_t sum, const TByteString& line) { return sum + line.size() + 2; });
    TByteString text;
    text.reserve(size);
    for (const TByteString& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

bool IsBlankLine(std::string_view line)
{
    // An empty line is blank too. Without the cast, bytes from 0x80 would be negative where char
    // is signed and count as blank.
    return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

TByteString SubBytes(std::string_view s, std::int32_t index, std::int32_t count)
{
    // index counts from 1, and anything lower means 1. For abcd with index 3 and count 9 the
    // result is cd, because substr clips the count.
    const std::size_t first = static_cast<std::size_t>(std::max(index, std::int32_t{1})) - 1;
    if (first >= s.size() || count < 0)
        return {};
    return TByteString(s.substr(first, static_cast<std::size_t>(count)));
}

bool HasPrefix(std::string_view s, std::string_view prefix, bool ignoreCase)
{
    if (prefix.size() > s.size())
        return false;
    const std::string_view head = s.substr(0, prefix.size());
    return ignoreCase ? SameIgnoringCase(head, prefix, AsciiUpper) : head == prefix;
}

TByteString ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement, bool ignoreCase)
{
    // An empty find would match without moving from forward, and the loop would not end.
    if (find.empty())
        return TByteString(text);
    TByteString result;
    result.reserve(text.size());
    std::size_t from = 0;
    // The search goes on in the source after the match, so the replacement itself is not searched.
    for (std::size_t hit; (hit = FindFrom(text, find, from, ignoreCase)) != std::string_view::npos;
         from = hit + find.size()) {
        result.append(text.substr(from, hit - from));
        result.append(replacement);
    }
    result.append(text.substr(from));
    return result;
}

const std::array<unsigned char, 256>& CaseTable()
{
    // Entries 0x80..0xFF stay as they are: the code page's upper-casing of them is not relied on.
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = AsciiUpper(static_cast<unsigned char>(i));
        return bytes;
    }();
    return table;
}

} // namespace kelvo::reference
