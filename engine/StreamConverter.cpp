#include "StreamConverter.h"

#include "ByteFinder.h"
#include "MemoryHints.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

namespace kelvo {

namespace {

// Regions are converted one at a time: a region, its masks and its output stay in the
// processor's caches, and the output's room is checked once per region.
constexpr std::size_t RegionBytes = std::size_t{1} << 16;

enum TByteClass { NoClass, SpaceClass, DigitClass, SymbolClass, ByteClasses };

constexpr TByteClass FirstByteClass(unsigned char c)
{
    if (c == ' ')
        return SpaceClass;
    if (c >= '0' && c <= '9')
        return DigitClass;
    if (c >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= '`' && c <= 'z'))
        return NoClass;
    return SymbolClass;
}

std::size_t PassCount(bool on, std::int32_t count)
{
    return on && count > 0 ? static_cast<std::size_t>(count) : 0;
}

engine::TLineRules LineRules(const TConvertOptions& options)
{
    engine::TLineRules rules;
    rules.leadingSpaces = PassCount(options.RemoveLeadingSpaces, options.LeadingSpaceCount);
    rules.tabWidth = PassCount(options.ExpandTabs, options.TabSpaceCount);
    rules.collapseBlankLines = options.CollapseBlankLines;
    rules.joinLines = options.JoinLines;
    rules.joinAddSpace = options.JoinAddSpace;
    bool startString[256] = {}; // the one-byte start strings
    if (options.JoinSkipPrefixes)
        for (const TByteString& prefix : options.SkipPrefixes)
            if (prefix.size() == 1)
                startString[static_cast<unsigned char>(prefix[0])] = true;
    const bool classBreaks[ByteClasses]
        = {false, options.JoinSkipSpaceStart, options.JoinSkipDigitStart, options.JoinSkipSymbolStart};
    static constexpr auto classOf = [] {
        std::array<TByteClass, 256> classes{};
        for (unsigned byte = 0; byte < 256; ++byte)
            classes[byte] = FirstByteClass(static_cast<unsigned char>(byte));
        return classes;
    }();
    for (unsigned byte = 0; byte < 256; ++byte) {
        // The class is that of the first byte as pass 2 leaves it: a tab then stands for a space.
        const auto first = static_cast<unsigned char>(byte == '\t' && rules.tabWidth > 0 ? ' ' : byte);
        rules.breaksOnFirstByte[byte] = startString[first] | classBreaks[classOf[first]];
    }
    return rules;
}

// What the tabs of size bytes add when each becomes tabWidth spaces.
std::size_t TabGrowth(std::size_t size, std::size_t tabs, std::size_t tabWidth)
{
    if (tabWidth <= 1)
        return 0;
    if (tabs > 0 && tabWidth - 1 > (std::numeric_limits<std::size_t>::max() / 4 - size) / tabs)
        throw std::bad_alloc();
    return tabs * (tabWidth - 1);
}

// Counted in runs of 255 bytes at most, each into a sum of a byte, which the compiler keeps
// in a vector's lanes.
std::size_t CountTabs(std::string_view bytes)
{
    std::size_t tabs = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
        const std::size_t end = std::min(bytes.size(), at + 255);
        unsigned char run = 0;
        for (std::size_t i = at; i < end; ++i)
            run = static_cast<unsigned char>(run + (bytes[i] == '\t'));
        tabs += run;
    }
    return tabs;
}

// Appends to bytes what write(at) writes at at, given room bytes there; write returns the end.
template <class Write>
void AppendWritten(TByteString& bytes, std::size_t room, Write&& write)
{
    const std::size_t used = bytes.size();
    if (room > bytes.max_size() - used)
        throw std::bad_alloc();
    if (used + room > bytes.capacity()) {
        bytes.reserve(std::max(used + room, 2 * bytes.capacity()));
        PreferHugePages(bytes.data(), bytes.capacity());
    }
    bytes.resize_and_overwrite(
        used + room, [&](char* data, std::size_t) { return static_cast<std::size_t>(write(data + used) - data); });
}

std::size_t FirstBreak(std::string_view text)
{
    return TByteFinder<'\r', '\n'>(text).Next(0);
}

// Where the text's whole lines end: after its last break, or 0.
std::size_t AfterLastBreak(std::string_view text)
{
    const std::size_t last = TByteFinder<'\r', '\n'>::Last(text);
    return last == std::string_view::npos ? 0 : last + 1;
}

// A region of at most RegionBytes of whole lines from the text's start, or the first line
// whole when it is longer; a CR LF stays together.
std::size_t RegionEnd(std::string_view text)
{
    if (text.size() <= RegionBytes)
        return text.size();
    std::size_t end = AfterLastBreak(text.substr(0, RegionBytes));
    if (end == 0)
        end = std::min(text.size(), RegionBytes + FirstBreak(text.substr(RegionBytes)) + 1);
    if (end < text.size() && text[end - 1] == '\r' && text[end] == '\n')
        ++end;
    return end;
}

} // namespace

TStreamConverter::TStreamConverter(const TConvertOptions& options)
    : FRules(LineRules(options)), FInstructions(engine::ActiveInstructions())
{
    if (options.JoinSkipPrefixes)
        for (const TByteString& prefix : options.SkipPrefixes)
            if (prefix.size() > 1)
                FPrefixBytes.push_back(prefix);
    for (const TByteString& prefix : FPrefixBytes) {
        FPrefixes.push_back({prefix.data(), prefix.size()});
        FLongestPrefix = std::max(FLongestPrefix, prefix.size());
    }
    FRules.prefixes = FPrefixes.data();
    FRules.prefixCount = FPrefixes.size();
    FUntabbedRules = FRules;
    FUntabbedRules.tabWidth = 0;
}

void TStreamConverter::Restart(TStreamStart start)
{
    FState = engine::TLineState();
    // A run of blank lines is open only where pass 3 collapses them; the region converters
    // take an open run as one whatever their switches say.
    // Inside a line it stays open as long as the line is blank.
    FState.blankRunOpen = FRules.collapseBlankLines && start.afterBlankLine;
    FOpenLine.clear();
    FLineHeadWritten = start.insideDecidedLine;
    FCrEndedPiece = false;
    FFed = start.offset;
    FNulOffset.reset();
}

// The greatest byte of each 64, which the compiler keeps in vectors, and no test inside them.
bool IsBlank(std::string_view bytes)
{
    constexpr std::size_t step = 64;
    const auto greatest = [](std::string_view part) {
        unsigned char most = 0;
        for (const char c : part)
            most = std::max(most, static_cast<unsigned char>(c));
        return most;
    };
    std::size_t at = 0;
    for (; at + step <= bytes.size(); at += step)
        if (greatest(bytes.substr(at, step)) > 0x20)
            return false;
    return greatest(bytes.substr(at)) <= 0x20;
}

bool EndsWithBlankLine(std::string_view text)
{
    text.remove_suffix(text.ends_with("\r\n") ? 2 : std::min<std::size_t>(text.size(), 1));
    return IsBlank(text.substr(AfterLastBreak(text)));
}

void TStreamConverter::Feed(std::string_view piece, TByteString& out)
{
    Take(piece, out, false);
}

void TStreamConverter::Finish(std::string_view lastPiece, TByteString& out)
{
    Take(lastPiece, out, true);
    if (FRules.joinLines)
        out += "\r\n";
}

// The NUL test of whole lines is part of their marking; the open line's bytes are searched
// as they come, so that NulOffset is known once the piece that holds the NUL is fed.
void TStreamConverter::Take(std::string_view piece, TByteString& out, bool textEnds)
{
    std::uint64_t offset = FFed;
    FFed += piece.size();
    if (FNulOffset)
        piece = {};
    if (FCrEndedPiece && !piece.empty()) {
        FCrEndedPiece = false;
        if (piece.front() == '\n')
            Skip(piece, offset, 1);
    }
    if (FLineHeadWritten || !FOpenLine.empty()) {
        const std::size_t lineEnd = FirstBreak(piece);
        const std::string_view more = BeforeNul(piece.substr(0, lineEnd), offset);
        if (FLineHeadWritten)
            ContinueLine(more, out);
        else
            FOpenLine.append(more);
        Skip(piece, offset, FNulOffset ? piece.size() : lineEnd);
        if (piece.empty() && !textEnds) {
            ConvertHeadOfLongLine(out);
            return;
        }
        EndOpenLine(out);
        Skip(piece, offset, BreakSize(piece));
        if (piece.empty())
            return;
    }
    const std::size_t whole = textEnds ? piece.size() : AfterLastBreak(piece);
    ConvertLines(piece.substr(0, whole), offset, out);
    if (FNulOffset)
        return;
    FCrEndedPiece |= whole > 0 && whole == piece.size() && piece.back() == '\r'; // an empty piece keeps it
    Skip(piece, offset, whole);
    FOpenLine.assign(BeforeNul(piece, offset));
    ConvertHeadOfLongLine(out);
}

bool TStreamConverter::DecidesLine(std::string_view lineHead, bool afterBlankLine) const
{
    // Pass 1 looks at its count of bytes, the start strings at as many after them, the class
    // at the first one.
    if (lineHead.size() < HeadBytes())
        return false;
    if (!IsBlank(lineHead))
        return true;
    return !DropsBlankLine(afterBlankLine) && (!FRules.joinLines || BreaksUnlessBlank(lineHead));
}

// Pass 4's test of a line that begins with lineHead, were the line not blank: its first byte
// as passes 1 and 2 leave it, and the start strings against that start with its tabs as
// spaces. lineHead reaches past pass 1's count and the longest start string.
bool TStreamConverter::BreaksUnlessBlank(std::string_view lineHead) const
{
    if (lineHead.substr(0, FRules.leadingSpaces).find_first_not_of(' ') == lineHead.npos)
        lineHead.remove_prefix(FRules.leadingSpaces);
    if (FRules.breaksOnFirstByte[static_cast<unsigned char>(lineHead.front())])
        return true;
    TByteString start;
    for (const char c : lineHead.substr(0, FLongestPrefix)) {
        const bool spaces = c == '\t' && FRules.tabWidth > 0;
        start.append(spaces ? FRules.tabWidth : 1, spaces ? ' ' : c);
    }
    return std::any_of(
        FPrefixBytes.begin(), FPrefixBytes.end(), [&](const TByteString& prefix) { return start.starts_with(prefix); });
}

bool TStreamConverter::FlushDecidedLine(TByteString& out, TLineRest rest)
{
    if (FLineHeadWritten)
        return true;
    const bool known = rest == TLineRest::NotBlank || (rest == TLineRest::Blank && !FState.blankRunOpen);
    if (!(known && FOpenLine.size() >= HeadBytes()) && !DecidesLine(FOpenLine, FState.blankRunOpen))
        return false;
    // Its bytes were searched for a NUL as they came. The line goes on: its break is written
    // at its end.
    const std::size_t lineBreak = FRules.joinLines ? 0 : 2;
    if (rest == TLineRest::NotBlank && IsBlank(FOpenLine)) {
        // Its head, with a byte above 0x20 after it that the passes take as it is, and the
        // rest of its bytes as any after the head.
        TByteString head = FOpenLine.substr(0, HeadBytes()) + '!';
        ConvertLines(head, 0, out);
        out.erase(out.size() - lineBreak - 1);
        ContinueLine(std::string_view(FOpenLine).substr(HeadBytes()), out);
    } else {
        ConvertLines(FOpenLine, 0, out);
        out.erase(out.size() - lineBreak);
    }
    // The head of a long line may have been a whole block, which is not kept.
    if (FOpenLine.capacity() > 2 * LineHeadBytes)
        TByteString().swap(FOpenLine);
    FOpenLine.clear();
    FLineHeadWritten = true;
    return true;
}

void TStreamConverter::ConvertHeadOfLongLine(TByteString& out)
{
    if (FOpenLine.size() > LineHeadBytes)
        FlushDecidedLine(out);
}

// More of a line whose head is written: pass 2 alone, and whether the line is still blank
// where pass 3 asks.
void TStreamConverter::ContinueLine(std::string_view bytes, TByteString& out)
{
    if (FState.blankRunOpen && !IsBlank(bytes))
        FState.blankRunOpen = false;
    const std::size_t tabs = FRules.tabWidth == 0 ? 0 : CountTabs(bytes);
    if (tabs == 0) {
        out.append(bytes);
        return;
    }
    AppendWritten(out, bytes.size() + TabGrowth(bytes.size(), tabs, FRules.tabWidth) + engine::RegionOutputSlack,
        [&](char* to) { return FInstructions.expandTabs(bytes.data(), bytes.size(), to, FRules.tabWidth); });
}

void TStreamConverter::EndOpenLine(TByteString& out)
{
    if (FLineHeadWritten) {
        FLineHeadWritten = false;
        if (!FRules.joinLines)
            out += "\r\n";
        return;
    }
    ConvertLines(FOpenLine, 0, out); // its bytes were searched for a NUL as they came
    FOpenLine.clear();
}

void TStreamConverter::Skip(std::string_view& piece, std::uint64_t& offset, std::size_t count)
{
    piece.remove_prefix(count);
    offset += count;
}

std::string_view TStreamConverter::BeforeNul(std::string_view bytes, std::uint64_t offset)
{
    if (bytes.empty())
        return bytes; // memchr must not see the null pointer of an empty piece
    const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
    if (nul == nullptr)
        return bytes;
    const auto before = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data());
    FNulOffset = offset + before;
    return bytes.substr(0, before);
}

// rest is empty or starts with the break that ended the open line: the bytes of that break
// in it.
std::size_t TStreamConverter::BreakSize(std::string_view rest)
{
    if (rest.empty())
        return 0;
    if (rest.front() != '\r')
        return 1;
    if (rest.size() == 1)
        FCrEndedPiece = true;
    return rest.size() > 1 && rest[1] == '\n' ? 2 : 1;
}

// Stops at the region that holds a NUL, after the bytes before it.
void TStreamConverter::ConvertLines(std::string_view lines, std::uint64_t offset, TByteString& out)
{
    while (!lines.empty()) {
        const std::size_t end = RegionEnd(lines);
        if (!ConvertRegion(lines.substr(0, end), offset, out))
            return;
        Skip(lines, offset, end);
    }
}

// Returns false when the region holds a NUL: then only the bytes before it are converted.
bool TStreamConverter::ConvertRegion(std::string_view region, std::uint64_t offset, TByteString& out)
{
    FScratch.resize(std::max(FScratch.size(), engine::RegionScratchWords(region.size())));
    engine::TRegionMarks marks = FInstructions.mark(region.data(), region.size(), FScratch.data());
    const bool holdsNul = marks.firstNul < region.size();
    if (holdsNul) {
        FNulOffset = offset + marks.firstNul;
        region = region.substr(0, marks.firstNul);
        if (region.empty())
            return false;
        marks = FInstructions.mark(region.data(), region.size(), FScratch.data());
    }
    const std::size_t tabs = marks.tabs;
    const std::size_t growth = TabGrowth(region.size(), tabs, FRules.tabWidth);
    const std::size_t withoutTabs = 2 * region.size() + 2 + engine::RegionOutputSlack;
    const auto convertWith = [&](const engine::TLineRules& rules) {
        return [&](char* to) {
            return FInstructions.convert(region.data(), region.size(), FScratch.data(), to, rules, FState);
        };
    };
    // The line loop leaves pass 2 to a pass of its own, which costs less than the tabs' work on
    // every line: the other passes' output is written ahead, where the tabs' spaces will not
    // reach it before it is read, and then moved back with its tabs expanded. So it is written
    // and read again while it is in the caches, and the expanded bytes mostly land where it was.
    // A region without tabs needs none of it.
    const bool tabsApart = tabs > 0 && FRules.tabWidth > 0 && FRules.prefixCount == 0;
    if (!tabsApart) {
        AppendWritten(out, withoutTabs + growth, convertWith(tabs == 0 ? FUntabbedRules : FRules));
        return !holdsNul;
    }
    const std::size_t ahead = growth + engine::TabExpansionLead;
    AppendWritten(out, ahead + withoutTabs, [&](char* to) {
        char* const untabbed = to + ahead;
        const char* const end = convertWith(FUntabbedRules)(untabbed);
        return FInstructions.expandTabs(untabbed, static_cast<std::size_t>(end - untabbed), to, FRules.tabWidth);
    });
    return !holdsNul;
}

} // namespace kelvo
