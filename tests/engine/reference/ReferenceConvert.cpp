/*
 * Converts a text by splitting it into lines, running up to four passes over the whole list and
 * writing the lines back with CR LF. Each pass works on the result of the one before, so the order
 * matters: spaces that come from tabs are not removed as leading ones. Even with no pass on,
 * breaks become CR LF and the text ends at its first NUL.
 */
#include "ReferenceConvert.h"

#include "TextPrimitives.h"

namespace kelvo::reference {

namespace {

// count must be positive. With 2, a line of three spaces and x keeps one space, and a line with a
// single space stays whole.
void RemoveLeadingSpaces(LineList& lines, std::int32_t count)
{
    const TByteString pattern(static_cast<std::size_t>(count), ' ');
    for (TByteString& line : lines)
        if (HasPrefix(line, pattern, true))
            line = SubBytes(line, count + 1, static_cast<std::int32_t>(line.size()));
}

void ExpandTabs(LineList& lines, std::int32_t count)
{
    const TByteString spaces(static_cast<std::size_t>(count), ' ');
    // A tab gives count spaces wherever it stands, without tab stops.
    lines = TextToLines(ReplaceAll(LinesToText(lines), "\t", spaces, true));
}

void CollapseBlankLines(LineList& lines)
{
    LineList output;
    bool runOpen = false;
    for (const TByteString& line : lines) {
        if (!IsBlankLine(line)) {
            output.push_back(line);
            runOpen = false;
        } else if (!runOpen) {
            output.push_back(line);
            runOpen = true;
        }
    }
    lines = output;
}

bool StartsWithSkipPrefix(const TByteString& line, const TConvertOptions& options)
{
    if (!options.JoinSkipPrefixes)
        return false;
    // An empty prefix would match every line, so it is passed over.
    for (const TByteString& prefix : options.SkipPrefixes)
        if (!prefix.empty() && HasPrefix(line, prefix, false))
            return true;
    return false;
}

bool ClassKeepsApart(unsigned char first, const TConvertOptions& options)
{
    if (first == 0x20)
        return options.JoinSkipSpaceStart;
    if (first >= 0x30 && first <= 0x39)
        return options.JoinSkipDigitStart;
    // Letters, the backquote and bytes from 0x80 are in no class, so no switch here keeps them
    // apart.
    const bool symbol = first <= 0x1f || (first >= 0x21 && first <= 0x2f) || (first >= 0x3a && first <= 0x40)
        || (first >= 0x5b && first <= 0x5f) || (first >= 0x7b && first <= 0x7f);
    return symbol && options.JoinSkipSymbolStart;
}

void JoinLines(LineList& lines, const TConvertOptions& options)
{
    LineList output;
    // It starts empty and is pushed before each line kept apart, so a first line kept apart
    // follows an empty one. With JoinAddSpace, a and b give " a b"; no lines at all give one empty
    // line.
    TByteString accumulator;
    for (const TByteString& line : lines) {
        // The blank test comes first because line[0] needs a non-empty line.
        if (IsBlankLine(line) || StartsWithSkipPrefix(line, options)
            || ClassKeepsApart(static_cast<unsigned char>(line[0]), options)) {
            output.push_back(accumulator);
            accumulator = line;
        } else {
            accumulator += (options.JoinAddSpace ? " " : "") + line;
        }
    }
    output.push_back(accumulator);
    lines = output;
}

} // namespace

TByteString ReferenceConvertText(std::string_view text, const TConvertOptions& options)
{
    LineList lines = TextToLines(text);
    if (options.RemoveLeadingSpaces && options.LeadingSpaceCount > 0)
        RemoveLeadingSpaces(lines, options.LeadingSpaceCount);
    if (options.ExpandTabs && options.TabSpaceCount > 0)
        ExpandTabs(lines, options.TabSpaceCount);
    if (options.CollapseBlankLines)
        CollapseBlankLines(lines);
    if (options.JoinLines)
        JoinLines(lines, options);
    return LinesToText(lines);
}

} // namespace kelvo::reference
