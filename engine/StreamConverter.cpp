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
constexpr std::size_t regionBytes = std::size_t{1} << 16;

enum TByteClass { noClass, spaceClass, digitClass, symbolClass, byteClasses };

constexpr TByteClass FirstByteClass(unsigned char c)
{
    if (c == ' ')
        return spaceClass;
    if (c >= '0' && c <= '9')
        return digitClass;
    if (c >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= '`' && c <= 'z'))
        return noClass;
    return symbolClass;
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
    const bool classBreaks[byteClasses]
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

// A region of at most regionBytes of whole lines from the text's start, or the first line
// whole when it is longer; a CR LF stays together.
std::size_t RegionEnd(std::string_view text)
{
    if (text.size() <= regionBytes)
        return text.size();
    std::size_t end = AfterLastBreak(text.substr(0, regionBytes));
    if (end == 0)
        end = std::min(text.size(), regionBytes + FirstBreak(text.substr(regionBytes)) + 1);
    if (end < text.size() && text[end - 1] == '\r' && text[end] == '\n')
        ++end;
    return end;
}

} // namespace

TStreamConverter::TStreamConverter(const TConvertOptions& options)
    : rules_(LineRules(options)), instructions_(engine::ActiveInstructions())
{
    if (options.JoinSkipPrefixes)
        for (const TByteString& prefix : options.SkipPrefixes)
            if (prefix.size() > 1)
                prefixBytes_.push_back(prefix);
    for (const TByteString& prefix : prefixBytes_) {
        prefixes_.push_back({prefix.data(), prefix.size()});
        longestPrefix_ = std::max(longestPrefix_, prefix.size());
    }
    rules_.prefixes = prefixes_.data();
    rules_.prefixCount = prefixes_.size();
    untabbedRules_ = rules_;
    untabbedRules_.tabWidth = 0;
}

void TStreamConverter::Restart(TStreamStart start)
{
    state_ = engine::TLineState();
    // A run of blank lines is open only where pass 3 collapses them; the region converters
    // take an open run as one whatever their switches say.
    // Inside a line it stays open as long as the line is blank.
    state_.blankRunOpen = rules_.collapseBlankLines && start.afterBlankLine;
    openLine_.clear();
    lineHeadWritten_ = start.insideDecidedLine;
    crEndedPiece_ = false;
    fed_ = start.offset;
    nulOffset_.reset();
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
    if (rules_.joinLines)
        out += "\r\n";
}

// The NUL test of whole lines is part of their marking; the open line's bytes are searched
// as they come, so that NulOffset is known once the piece that holds the NUL is fed.
void TStreamConverter::Take(std::string_view piece, TByteString& out, bool textEnds)
{
    std::uint64_t offset = fed_;
    fed_ += piece.size();
    if (nulOffset_)
        piece = {};
    if (crEndedPiece_ && !piece.empty()) {
        crEndedPiece_ = false;
        if (piece.front() == '\n')
            Skip(piece, offset, 1);
    }
    if (lineHeadWritten_ || !openLine_.empty()) {
        const std::size_t lineEnd = FirstBreak(piece);
        const std::string_view more = BeforeNul(piece.substr(0, lineEnd), offset);
        if (lineHeadWritten_)
            ContinueLine(more, out);
        else
            openLine_.append(more);
        Skip(piece, offset, nulOffset_ ? piece.size() : lineEnd);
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
    if (nulOffset_)
        return;
    crEndedPiece_ |= whole > 0 && whole == piece.size() && piece.back() == '\r'; // an empty piece keeps it
    Skip(piece, offset, whole);
    openLine_.assign(BeforeNul(piece, offset));
    ConvertHeadOfLongLine(out);
}

bool TStreamConverter::DecidesLine(std::string_view lineHead, bool afterBlankLine) const
{
    // Pass 1 looks at its count of bytes, the start strings at as many after them, the class
    // at the first one.
    if (lineHead.size() < rules_.leadingSpaces + longestPrefix_)
        return false;
    if (!IsBlank(lineHead))
        return true;
    const bool dropped = rules_.collapseBlankLines && afterBlankLine;
    return !dropped && (!rules_.joinLines || BreaksUnlessBlank(lineHead));
}

// Pass 4's test of a line that begins with lineHead, were the line not blank: its first byte
// as passes 1 and 2 leave it, and the start strings against that start with its tabs as
// spaces. lineHead reaches past pass 1's count and the longest start string.
bool TStreamConverter::BreaksUnlessBlank(std::string_view lineHead) const
{
    if (lineHead.substr(0, rules_.leadingSpaces).find_first_not_of(' ') == lineHead.npos)
        lineHead.remove_prefix(rules_.leadingSpaces);
    if (rules_.breaksOnFirstByte[static_cast<unsigned char>(lineHead.front())])
        return true;
    TByteString start;
    for (const char c : lineHead.substr(0, longestPrefix_)) {
        const bool spaces = c == '\t' && rules_.tabWidth > 0;
        start.append(spaces ? rules_.tabWidth : 1, spaces ? ' ' : c);
    }
    return std::any_of(
        prefixBytes_.begin(), prefixBytes_.end(), [&](const TByteString& prefix) { return start.starts_with(prefix); });
}

bool TStreamConverter::FlushDecidedLine(TByteString& out)
{
    if (lineHeadWritten_)
        return true;
    if (!DecidesLine(openLine_, state_.blankRunOpen))
        return false;
    ConvertLines(openLine_, 0, out); // its bytes were searched for a NUL as they came
    if (!rules_.joinLines)
        out.resize(out.size() - 2); // the line goes on: its break is written at its end
    openLine_.clear();
    lineHeadWritten_ = true;
    return true;
}

void TStreamConverter::ConvertHeadOfLongLine(TByteString& out)
{
    if (openLine_.size() > lineHeadBytes)
        FlushDecidedLine(out);
}

// More of a line whose head is written: pass 2 alone, and whether the line is still blank
// where pass 3 asks.
void TStreamConverter::ContinueLine(std::string_view bytes, TByteString& out)
{
    if (state_.blankRunOpen && !IsBlank(bytes))
        state_.blankRunOpen = false;
    const std::size_t tabs = rules_.tabWidth == 0 ? 0 : CountTabs(bytes);
    if (tabs == 0) {
        out.append(bytes);
        return;
    }
    AppendWritten(out, bytes.size() + TabGrowth(bytes.size(), tabs, rules_.tabWidth) + engine::regionOutputSlack,
        [&](char* to) { return instructions_.expandTabs(bytes.data(), bytes.size(), to, rules_.tabWidth); });
}

void TStreamConverter::EndOpenLine(TByteString& out)
{
    if (lineHeadWritten_) {
        lineHeadWritten_ = false;
        if (!rules_.joinLines)
            out += "\r\n";
        return;
    }
    ConvertLines(openLine_, 0, out); // its bytes were searched for a NUL as they came
    openLine_.clear();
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
    nulOffset_ = offset + before;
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
        crEndedPiece_ = true;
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
    scratch_.resize(std::max(scratch_.size(), engine::RegionScratchWords(region.size())));
    engine::TRegionMarks marks = instructions_.mark(region.data(), region.size(), scratch_.data());
    const bool holdsNul = marks.firstNul < region.size();
    if (holdsNul) {
        nulOffset_ = offset + marks.firstNul;
        region = region.substr(0, marks.firstNul);
        if (region.empty())
            return false;
        marks = instructions_.mark(region.data(), region.size(), scratch_.data());
    }
    const std::size_t tabs = marks.tabs;
    const std::size_t growth = TabGrowth(region.size(), tabs, rules_.tabWidth);
    const std::size_t withoutTabs = 2 * region.size() + 2 + engine::regionOutputSlack;
    const auto convertWith = [&](const engine::TLineRules& rules) {
        return [&](char* to) {
            return instructions_.convert(region.data(), region.size(), scratch_.data(), to, rules, state_);
        };
    };
    // The line loop leaves pass 2 to a pass of its own, which costs less than the tabs' work on
    // every line: the other passes' output is written ahead, where the tabs' spaces will not
    // reach it before it is read, and then moved back with its tabs expanded. So it is written
    // and read again while it is in the caches, and the expanded bytes mostly land where it was.
    // A region without tabs needs none of it.
    const bool tabsApart = tabs > 0 && rules_.tabWidth > 0 && rules_.prefixCount == 0;
    if (!tabsApart) {
        AppendWritten(out, withoutTabs + growth, convertWith(tabs == 0 ? untabbedRules_ : rules_));
        return !holdsNul;
    }
    const std::size_t ahead = growth + engine::tabExpansionLead;
    AppendWritten(out, ahead + withoutTabs, [&](char* to) {
        char* const untabbed = to + ahead;
        const char* const end = convertWith(untabbedRules_)(untabbed);
        return instructions_.expandTabs(untabbed, static_cast<std::size_t>(end - untabbed), to, rules_.tabWidth);
    });
    return !holdsNul;
}

} // namespace kelvo
