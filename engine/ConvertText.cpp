#include "ConvertText.h"

#include "ByteFinder.h"
#include "LineScan.h"
#include "MemoryHints.h"

#include <algorithm>
#include <limits>
#include <new>

// The four passes run fused in one scan over the text: every line goes through pass 1, is
// seen as pass 2 would leave it, passes the filter of pass 3 and is written straight to the
// result by pass 4. No line is copied on the way: the line breaks, the joining space and
// the expanded tabs are written to the result directly, and pass 4's accumulator is simply
// the tail of the result. Pass 2 changes neither blankness (a tab and its spaces are all
// blank bytes) nor line breaks, so blankness is tested on the line as it stands; the start
// strings and the first byte are tested on the line as pass 2 leaves it (TExpandedLine).

namespace kelvo {

namespace {

enum class TByteClass { None, Space, Digit, Symbol };

TByteClass FirstByteClass(unsigned char c)
{
    if (c == ' ')
        return TByteClass::Space;
    if (c >= '0' && c <= '9')
        return TByteClass::Digit;
    if (c >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= '`' && c <= 'z'))
        return TByteClass::None;
    return TByteClass::Symbol;
}

std::size_t PassCount(bool on, std::int32_t count)
{
    return on && count > 0 ? static_cast<std::size_t>(count) : 0;
}

// A line as pass 2 leaves it: every tab stands for tabWidth spaces (none when 0: pass off).
class TExpandedLine {
public:
    TExpandedLine(std::string_view bytes, std::size_t tabWidth) : bytes_(bytes), tabWidth_(tabWidth) {}

    unsigned char First() const
    {
        return bytes_.front() == '\t' && tabWidth_ > 0 ? ' ' : static_cast<unsigned char>(bytes_.front());
    }

    bool StartsWith(std::string_view prefix) const
    {
        if (tabWidth_ == 0)
            return bytes_.starts_with(prefix);
        std::size_t matched = 0;
        for (const char c : bytes_) {
            if (matched == prefix.size())
                return true;
            if (c != '\t') {
                if (prefix[matched] != c)
                    return false;
                ++matched;
                continue;
            }
            const std::string_view underTab = prefix.substr(matched, tabWidth_);
            if (underTab.find_first_not_of(' ') != std::string_view::npos)
                return false;
            matched += underTab.size();
        }
        return matched == prefix.size();
    }

private:
    std::string_view bytes_;
    std::size_t tabWidth_;
};

// Writes lines into the result as pass 2 leaves them. The lines must lie within the text,
// in order, for the tabs are found in the text as a whole.
class TLineWriter {
public:
    TLineWriter(std::string_view text, std::size_t tabWidth, ByteString& result)
        : base_(text.data()), tabs_(text), tabWidth_(tabWidth), result_(result)
    {
    }

    void Write(std::string_view line)
    {
        if (tabWidth_ == 0) {
            result_.append(line);
            return;
        }
        std::size_t at = static_cast<std::size_t>(line.data() - base_);
        const std::size_t end = at + line.size();
        for (std::size_t tab; (tab = tabs_.Next(at, end)) < end; at = tab + 1) {
            result_.append(base_ + at, tab - at);
            result_.append(tabWidth_, ' ');
        }
        result_.append(base_ + at, end - at);
    }

private:
    const char* base_;
    TByteFinder<'\t'> tabs_;
    std::size_t tabWidth_;
    ByteString& result_;
};

// Pass 4's test for a line that starts a new output line instead of being joined.
class TJoinBreakRule {
public:
    explicit TJoinBreakRule(const TConvertOptions& options)
        : skipSpace_(options.JoinSkipSpaceStart), skipDigit_(options.JoinSkipDigitStart),
          skipSymbol_(options.JoinSkipSymbolStart)
    {
        if (options.JoinSkipPrefixes)
            for (const ByteString& prefix : options.SkipPrefixes)
                if (!prefix.empty())
                    prefixes_.emplace_back(prefix);
    }

    // line is not blank, so it has a first byte.
    bool Breaks(const TExpandedLine& line) const
    {
        if (std::any_of(prefixes_.begin(), prefixes_.end(),
                        [&line](std::string_view prefix) { return line.StartsWith(prefix); }))
            return true;
        switch (FirstByteClass(line.First())) {
        case TByteClass::Space: return skipSpace_;
        case TByteClass::Digit: return skipDigit_;
        case TByteClass::Symbol: return skipSymbol_;
        case TByteClass::None: return false;
        }
        return false;
    }

private:
    bool skipSpace_;
    bool skipDigit_;
    bool skipSymbol_;
    std::vector<std::string_view> prefixes_; // non-empty ones only: an empty entry never matches
};

// Pass 3: only the first blank line of each run passes.
class TBlankRunFilter {
public:
    bool Passes(bool blank)
    {
        const bool passes = !(blank && runOpen_);
        runOpen_ = blank;
        return passes;
    }

private:
    bool runOpen_ = false;
};

// Pass 1: exactly count leading spaces come off, once, when all of them are there.
std::string_view WithoutLeadingSpaces(std::string_view line, std::size_t count)
{
    if (count == 0 || line.size() < count
        || !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(count), [](char c) { return c == ' '; }))
        return line;
    return line.substr(count);
}

// Room for the whole result, so that it is never reallocated: each line gains at most two
// bytes (CR LF, or one joining space and at worst a CR LF less), each tab tabWidth - 1 bytes,
// and pass 4 adds one CR LF at the end; every line but the last gives up at least one break
// byte, so the text's size stands in for its number of breaks. Room never written is never
// touched, so the generous bound costs address space only, and saves counting the breaks.
std::size_t ResultBound(std::string_view text, std::size_t tabWidth)
{
    std::size_t bound = 2 * text.size() + 4;
    if (tabWidth > 1) {
        const std::size_t tabs = TByteFinder<'\t'>::Count(text);
        if (tabs > 0 && tabWidth - 1 > (std::numeric_limits<std::size_t>::max() - bound) / tabs)
            throw std::bad_alloc();
        bound += tabs * (tabWidth - 1);
    }
    return bound;
}

} // namespace

ByteString ConvertText(std::string_view text, const TConvertOptions& options)
{
    const std::size_t leadingSpaces = PassCount(options.RemoveLeadingSpaces, options.LeadingSpaceCount);
    const std::size_t tabWidth = PassCount(options.ExpandTabs, options.TabSpaceCount);
    const TJoinBreakRule breakRule(options);
    TBlankRunFilter blankRuns;

    ByteString result;
    result.reserve(ResultBound(text, tabWidth));
    PreferHugePages(result.data(), result.capacity());
    TLineWriter writer(text, tabWidth, result);
    ForEachLine(text, [&](std::string_view bytes) {
        bytes = WithoutLeadingSpaces(bytes, leadingSpaces);
        const bool blank = IsBlankLine(bytes);
        if (options.CollapseBlankLines && !blankRuns.Passes(blank))
            return;
        if (!options.JoinLines) {
            writer.Write(bytes);
            result += "\r\n";
            return;
        }
        // The result's tail is the accumulator: a break line ends it, any other line joins it.
        if (blank || breakRule.Breaks(TExpandedLine(bytes, tabWidth)))
            result += "\r\n";
        else if (options.JoinAddSpace)
            result += ' ';
        writer.Write(bytes);
    });
    if (options.JoinLines)
        result += "\r\n";
    return result;
}

} // namespace kelvo
