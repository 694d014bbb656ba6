#pragma once
// The four passes over a region of whole lines, fused and written straight to the output
// (ConvertMarkedRegion), on the region's masks (Masks.h): the lines are taken from the
// line-end masks one after the other, and where a line ends follows from the masks alone,
// not from the work on the line before, so the processor can overlap lines; the leading
// spaces, the blank test and the tabs are bit operations on the masks from the line's start,
// and a line is copied with whole-vector moves. Pass 4's accumulator is the tail of the
// output: a break line is preceded by CR LF, a joined line by nothing or a space; pass 2
// changes neither blankness nor line breaks, so blankness is tested on the line as it stands.

#include "TabRuns.h"

namespace kelvo::engine::KELVO_INSTRUCTION_SET {

constexpr std::size_t DenseLine = 16; // lines shorter than this, where most are, are moved 16 bytes at a time

// How far ahead the output to be written is asked into the cache.
constexpr std::size_t WriteAhead = 4096;

// A line of the region, without its break, as the passes so far leave it.
struct TLine {
    std::size_t start;
    std::size_t size;
};

// Where the conversion of a region has come: the next line's start, the output's end, and
// whether pass 3 has a run of blank lines open. Passed and returned by value: the compiler
// must assume that a store through the output may change whatever it knows the address of,
// and would keep these in memory.
struct TProgress {
    std::size_t start;
    char* out;
    bool blankRunOpen;
};

// The passes a conversion runs.
enum TPass : unsigned {
    DropsLeadingSpaces = 1,
    ExpandsTabs = 2,
    CollapsesBlankLines = 4,
    JoinsLines = 8,
    PassKinds = 16
};

inline unsigned PassesOf(const TLineRules& rules)
{
    return (rules.leadingSpaces != 0 ? unsigned{DropsLeadingSpaces} : 0)
        | (rules.tabWidth != 0 ? unsigned{ExpandsTabs} : 0)
        | (rules.collapseBlankLines ? unsigned{CollapsesBlankLines} : 0) | (rules.joinLines ? unsigned{JoinsLines} : 0);
}

// The switches of the passes, copied out of the rules for the loop. Passes are the passes
// where they are known when the loop is compiled (a loop for each combination, so that each
// leaves out the work of the passes that are off), or -1: read from the rules (for a long
// line's region and for start strings of two bytes or more).
template <int Passes>
struct TSwitches {
    explicit TSwitches(const TLineRules& rules)
        : passes(PassesOf(rules)), leadingSpaces(rules.leadingSpaces), tabWidth(rules.tabWidth),
          joinSpace(rules.joinAddSpace), hasPrefixes(rules.prefixCount != 0)
    {
    }

    bool Has(TPass pass) const { return ((Passes < 0 ? passes : static_cast<unsigned>(Passes)) & pass) != 0; }
    // Start strings of two bytes or more go to the loop that reads the passes from the rules.
    bool HasPrefixes() const { return Passes < 0 && hasPrefixes; }

    unsigned passes;
    std::size_t leadingSpaces, tabWidth, joinSpace;
    bool hasPrefixes;
};

// Pass 4's separator in front of a line: CR LF before a break line (ending the output line
// before it), else the joining space or nothing. By arithmetic: whether a line breaks follows
// no pattern.
inline char* WriteJoinSeparator(char* out, bool breaks, std::size_t joinSpace)
{
    static constexpr char separators[2][2] = {{' ', ' '}, {'\r', '\n'}};
    const std::size_t breakMask = std::size_t{0} - breaks;
    std::memcpy(out, separators[breaks], 2);
    return out + ((2 & breakMask) | (joinSpace & ~breakMask));
}

inline char* WriteCrLf(char* out)
{
    std::memcpy(out, "\r\n", 2);
    return out + 2;
}

// Marked is whether the whole region is marked (every region but one long line): then the
// masks are read without asking whether they reach.
template <bool Marked, int Passes>
class TRegionLines {
    using TSwitches = KELVO_INSTRUCTION_SET::TSwitches<Passes>;

public:
    TRegionLines(const char* begin, std::size_t size, std::uint64_t* scratch, const TLineRules& rules)
        : FText(begin), FEnd(begin + size), FSize(size), FMasks(scratch, size),
          FMarkedUpTo(FMasks.marked == size ? ~std::size_t{0} : FMasks.marked - 2 * BlockSize), FRules(rules),
          FTabWidth(rules.tabWidth)
    {
    }

    // Everything the loop uses is held in locals: the compiler must assume that a store
    // through the output may change any member, and would load them again after each store.
    char* Convert(char* out, TLineState& state) const
    {
        const TSwitches on{FRules};
        const TRegionLines lines = *this;
        const std::uint64_t* const words = FMasks.words;
        // Up to here a line's windows and copies stay inside the region and its masks.
        const std::size_t fastEnd = FSize > 4 * BlockSize ? FSize - 4 * BlockSize : 0;
        const std::size_t windowsUpTo = Marked || fastEnd < FMarkedUpTo - BlockSize ? fastEnd : FMarkedUpTo - BlockSize;
        const bool fast = FRules.leadingSpaces < BlockSize; // pass 1 tested on one window
        TProgress at{0, out, state.blankRunOpen};
        while (at.start < FSize) {
            if (on.Has(CollapsesBlankLines) && at.blankRunOpen) {
                at.start = lines.NextLineNotBlank(at.start);
                if (at.start == FSize)
                    break;
            }
            if (fast && at.start < windowsUpTo) {
                const TWindow window = WindowAt(words, at.start);
                Prefetch<true>(at.out, WriteAhead);
                if (window.breakEnds != 0) {
                    at = BeginsWithShortLines(window.breakEnds)
                        ? lines.template ConvertWindowLines<true>(window, at, on)
                        : lines.template ConvertWindowLines<false>(window, at, on);
                    continue;
                }
                const TWindow second = WindowAt(words, at.start + BlockSize);
                if (second.breakEnds != 0) {
                    at = lines.ConvertTwoWindowLine(window, second, at, on);
                    continue;
                }
            }
            at = lines.ConvertLine(at, on);
        }
        state.blankRunOpen = at.blankRunOpen;
        return at.out;
    }

private:
    // Whether the window begins with lines of a few bytes each (runs of blank lines): three
    // break ends in its first denseLine bytes.
    static bool BeginsWithShortLines(std::uint64_t breakEnds)
    {
        std::uint64_t ends = breakEnds & LowBitsBelow64(DenseLine);
        ends &= ends - 1;
        ends &= ends - 1;
        return ends != 0;
    }

    // Pass 1 on a line of size bytes whose spaces are the mask's low bits: the bytes it drops,
    // without a branch (whether a line drops its spaces follows no pattern).
    static std::size_t LeadingDrop(std::uint64_t spaces, std::size_t size, const TSwitches& on)
    {
        if (!on.Has(DropsLeadingSpaces))
            return 0;
        const std::uint64_t all = LowBits(on.leadingSpaces);
        const bool drops = (size >= on.leadingSpaces) & ((spaces & all) == all);
        return on.leadingSpaces & (std::size_t{0} - drops);
    }

    // The lines that end in the window from start, one after the other by its break ends:
    // returns the progress after them. Nothing here waits on the line before but the output's
    // end and pass 3's run. ShortLines: most lines are shorter than denseLine.
    template <bool ShortLines>
    [[gnu::always_inline]] TProgress ConvertWindowLines(const TWindow window, TProgress at, const TSwitches on) const
    {
        const char* base = FText + at.start;
        const std::uint64_t dropStarts = on.Has(DropsLeadingSpaces) ? RunStarts(window.spaces, on.leadingSpaces) : 0;
        const std::uint64_t afterPairedCr = (window.lineEnds & ~window.breakEnds) << 1; // an LF of a CR LF
        std::size_t lineStart = 0;
        for (std::uint64_t ends = window.breakEnds; ends != 0; ends &= ends - 1) {
            const std::size_t breakEnd = LowestBit(ends);
            const std::size_t lineEnd = breakEnd - (afterPairedCr >> breakEnd & 1);
            const std::size_t size = lineEnd - lineStart;
            // The spaces of a run that starts the line lie within it: spaces are no breaks.
            const std::size_t drop = on.leadingSpaces & (std::size_t{0} - (dropStarts >> lineStart & 1));
            const bool blank = (~window.blanks >> lineStart & LowBitsBelow64(size)) == 0;
            const std::uint64_t tabs
                = !on.Has(ExpandsTabs) ? 0 : window.tabs & (LowBitsBelow64(lineEnd) ^ LowBitsBelow64(lineStart));
            const bool runGoesOn = on.Has(CollapsesBlankLines) & blank & at.blankRunOpen;
            // Where lines are that short, most are: a narrower move for each.
            if (ShortLines && size < DenseLine)
                at = EmitLine<DenseLine>(at, base, lineStart + drop, lineEnd, blank, {{tabs, 0}}, on);
            else
                at = EmitLine<BlockSize>(at, base, lineStart + drop, lineEnd, blank, {{tabs, 0}}, on);
            lineStart = breakEnd + 1;
            if (runGoesOn)
                break; // the rest of a run of blank lines is skipped at once
        }
        at.start += lineStart;
        return at;
    }

    // A line from start whose break ends in the second window: returns the progress after it.
    [[gnu::always_inline]] TProgress ConvertTwoWindowLine(
        const TWindow first, const TWindow second, TProgress at, const TSwitches on) const
    {
        const std::size_t breakEnd = BlockSize + LowestBit(second.breakEnds);
        // A line end in the first window is a CR whose LF opens the second.
        const std::size_t size = first.lineEnds != 0 ? BlockSize - 1 : BlockSize + LowestBit(second.lineEnds);
        const std::size_t drop = LeadingDrop(first.spaces, size, on);
        const std::uint64_t inFirst = LowBits(size), inSecond = LowBits(size > BlockSize ? size - BlockSize : 0);
        const bool blank = ((~first.blanks & inFirst) | (~second.blanks & inSecond)) == 0;
        const std::uint64_t noTabs = !on.Has(ExpandsTabs) ? 0 : ~std::uint64_t{0};
        const std::size_t next = at.start + breakEnd + 1;
        at = EmitLine<2 * BlockSize>(at, FText + at.start, drop, size, blank,
            {{first.tabs & inFirst & noTabs, second.tabs & inSecond & noTabs}}, on);
        at.start = next;
        return at;
    }

    // Passes 3 and 4 and the writing of the line [base + from, base + end), shorter than Bytes
    // (16, a block or two), whose tests on the masks are done: tabs are its tabs from base on,
    // a word per block. Its bytes are written in any case and the output's end is moved back
    // when pass 3 drops it.
    template <std::size_t Bytes>
    [[gnu::always_inline]] TProgress EmitLine(TProgress at, const char* base, std::size_t from, std::size_t end,
        bool blank, const TTabWords<2> tabs, const TSwitches on) const
    {
        const TLine line{static_cast<std::size_t>(base - FText) + from, end - from};
        bool breaks = blank | FRules.breaksOnFirstByte[static_cast<unsigned char>(base[from])];
        if (on.HasPrefixes() && !breaks)
            breaks = StartsWithAny(line);
        const bool dropped = on.Has(CollapsesBlankLines) & blank & at.blankRunOpen;
        at.blankRunOpen = on.Has(CollapsesBlankLines) & blank;
        char* written = at.out;
        if (on.Has(JoinsLines))
            written = WriteJoinSeparator(written, breaks, on.joinSpace);
        written = WriteTabbed<Bytes>(written, base, from, end, tabs, on);
        if (!on.Has(JoinsLines))
            written = WriteCrLf(written);
        at.out = dropped ? at.out : written;
        return at;
    }

    // The bytes [base + from, base + end) of a line shorter than Bytes as pass 2 leaves them.
    // Most lines with tabs hold one run of them, at their start: a line inside one window
    // whose run's spaces fit in Bytes takes no branch on its tabs.
    template <std::size_t Bytes>
    [[gnu::always_inline]] char* WriteTabbed(char* out, const char* base, std::size_t from, std::size_t end,
        const TTabWords<2> tabs, const TSwitches on) const
    {
        if (!on.Has(ExpandsTabs))
            return CopyWhole<Bytes>(out, base + from, end - from);
        if constexpr (Bytes <= BlockSize) {
            const TTabRun run = FirstTabRun(tabs.of[0], std::uint64_t{1} << end);
            if (run.single & ((run.end - run.start) * FTabWidth <= Bytes))
                return WriteOneTabRun<Bytes>(out, base, from, end, run, FTabWidth);
            return WriteTabRuns(out, base, from, end, TTabWords<1>{{tabs.of[0]}}, FTabWidth, WholeMoves<BlockSize>);
        } else {
            return WriteTabRuns(out, base, from, end, tabs, FTabWidth, WholeMoves<Bytes>);
        }
    }

    // One line of any length from start, its windows read where they reach: returns where the
    // next begins.
    TProgress ConvertLine(TProgress at, const TSwitches on) const
    {
        TLine line{at.start, LineEnd(at.start) - at.start};
        at.start = NextBit(BreakEnds, at.start) + 1; // found from start too, not from end: no wait on it
        char* out = at.out;
        if (on.Has(DropsLeadingSpaces))
            DropLeadingSpaces(line);
        const bool blank = (on.Has(CollapsesBlankLines) || on.Has(JoinsLines)) && IsBlank(line);
        if (on.Has(CollapsesBlankLines)) {
            const bool dropped = blank && at.blankRunOpen;
            at.blankRunOpen = blank;
            if (dropped)
                return at;
        }
        if (on.Has(JoinsLines))
            out = WriteJoinSeparator(out, blank || Breaks(line), on.joinSpace);
        out = WriteLine(out, line);
        if (!on.Has(JoinsLines))
            out = WriteCrLf(out);
        at.out = out;
        return at;
    }

    // 64 bits of a mask from position at on: from the marked part, or looked at now.
    std::uint64_t Bits(TMaskKind kind, std::size_t at) const
    {
        if (Marked || at <= FMarkedUpTo)
            return BitsFrom(FMasks, kind, at);
        return ScanFrom(at).of[kind];
    }

    // The masks of [at, at + 64) read from the text, as MarkRegion would have made them. Out of
    // line: the lines of nearly every region never need it.
    [[gnu::noinline]] TBlockBits ScanFrom(std::size_t at) const
    {
        TVector::V unused = TVector::Splat('x');
        return BlockAt(FText, FSize, at, unused);
    }

    // The first bit of the mask at or after from; the two blocks from there decide it without
    // a branch for nearly every line.
    std::size_t NextBit(TMaskKind kind, std::size_t from) const
    {
        const std::uint64_t near = Bits(kind, from);
        const std::uint64_t further = Bits(kind, from + BlockSize);
        if ((near | further) != 0)
            return from + (near != 0 ? LowestBit(near) : BlockSize + LowestBit(further));
        std::size_t at = from + 2 * BlockSize;
        while (Bits(kind, at) == 0)
            at += BlockSize;
        return at + LowestBit(Bits(kind, at));
    }

    std::size_t LineEnd(std::size_t start) const { return NextBit(LineEnds, start); }

    // Where the first line from start on that holds a byte above 0x20 begins (the region's end
    // when none does): while pass 3 has a run of blank lines open, every line before it is
    // dropped unseen. Pass 1 changes no line's blankness: it takes spaces only. Beyond the
    // marked part, start: the lines there are taken one by one.
    std::size_t NextLineNotBlank(std::size_t start) const
    {
        std::size_t found = start;
        std::uint64_t bits = 0;
        for (; (Marked || found <= FMarkedUpTo) && (bits = ~BitsFrom(FMasks, BlankBytes, found)) == 0;
             found += BlockSize) {}
        if (!Marked && found > FMarkedUpTo)
            return start;
        found += LowestBit(bits);
        if (found >= FSize)
            return FSize;
        // After the last break before it: start is after a break too, or the region's start.
        for (std::size_t word = found / BlockSize + 1; word-- > start / BlockSize;) {
            const std::uint64_t breaks = FMasks.Of(word)[LineEnds] & LowBits(found - BlockSize * word);
            if (breaks != 0)
                return BlockSize * word + 63 - static_cast<std::size_t>(__builtin_clzll(breaks)) + 1;
        }
        return start;
    }

    // Pass 1: exactly count leading spaces come off, once, when all of them are there.
    void DropLeadingSpaces(TLine& line) const
    {
        const std::size_t count = FRules.leadingSpaces;
        bool all = line.size >= count;
        if (count < 64)
            all = all && (Bits(SpaceBytes, line.start) & LowBits(count)) == LowBits(count);
        else
            for (std::size_t i = 0; all && i < count; ++i)
                all = FText[line.start + i] == ' ';
        const std::size_t drop = all ? count : 0;
        line.start += drop;
        line.size -= drop;
    }

    bool IsBlank(const TLine& line) const
    {
        for (std::size_t at = 0; at < line.size; at += BlockSize)
            if ((~Bits(BlankBytes, line.start + at) & LowBits(line.size - at)) != 0)
                return false;
        return true;
    }

    // The start string against the line as pass 2 leaves it, every tab standing for its spaces.
    bool StartsWithExpanded(const TLine& line, const TPrefixBytes& prefix) const
    {
        const char* text = FText + line.start;
        std::size_t matched = 0;
        for (std::size_t i = 0; i < line.size && matched < prefix.size; ++i) {
            if (text[i] != '\t') {
                if (prefix.data[matched] != text[i])
                    return false;
                ++matched;
                continue;
            }
            const std::size_t left = prefix.size - matched;
            const std::size_t underTab = FTabWidth < left ? FTabWidth : left;
            for (std::size_t k = 0; k < underTab; ++k)
                if (prefix.data[matched + k] != ' ')
                    return false;
            matched += underTab;
        }
        return matched == prefix.size;
    }

    bool StartsWith(const TLine& line, const TPrefixBytes& prefix) const
    {
        const std::size_t head = prefix.size < line.size ? prefix.size : line.size;
        const bool untouchedByTabs
            = FTabWidth == 0 || (head <= 64 && (Bits(TabBytes, line.start) & LowBits(head)) == 0);
        if (untouchedByTabs)
            return line.size >= prefix.size && std::memcmp(FText + line.start, prefix.data, prefix.size) == 0;
        return StartsWithExpanded(line, prefix);
    }

    bool StartsWithAny(const TLine& line) const
    {
        for (std::size_t i = 0; i < FRules.prefixCount; ++i)
            if (StartsWith(line, FRules.prefixes[i]))
                return true;
        return false;
    }

    // Pass 4's test for a line that starts a new output line; line is not blank.
    bool Breaks(const TLine& line) const
    {
        return StartsWithAny(line) || FRules.breaksOnFirstByte[static_cast<unsigned char>(FText[line.start])];
    }

    // A line of at most two blocks, with four blocks of the region from its start, or any line
    // a block at a time.
    char* WriteLine(char* out, const TLine& line) const
    {
        const char* from = FText + line.start;
        if (line.size <= 2 * BlockSize && FEnd - from >= static_cast<std::ptrdiff_t>(4 * BlockSize)) {
            const TTabWords<2> tabs{{FTabWidth == 0 ? 0 : Bits(TabBytes, line.start) & LowBits(line.size),
                FTabWidth == 0 || line.size <= BlockSize
                    ? 0
                    : Bits(TabBytes, line.start + BlockSize) & LowBits(line.size - BlockSize)}};
            return WriteTabRuns(out, from, 0, line.size, tabs, FTabWidth, WholeMoves<2 * BlockSize>);
        }
        if (FTabWidth == 0) {
            std::memcpy(out, from, line.size);
            return out + line.size;
        }
        // The region's last bytes are not read past.
        const auto inRegion = [end = FEnd](char* to, const char* piece, std::size_t count) {
            return CopyBefore<BlockSize>(end, to, piece, count);
        };
        for (std::size_t at = 0;; at += BlockSize) {
            const std::size_t here = line.size - at < BlockSize ? line.size - at : BlockSize;
            out = WriteTabRuns(out, from + at, 0, here, TTabWords<1>{{Bits(TabBytes, line.start + at) & LowBits(here)}},
                FTabWidth, inRegion);
            if (at + here == line.size)
                return out;
        }
    }

    const char* FText;
    const char* FEnd;
    std::size_t FSize;
    TMasks FMasks;
    std::size_t FMarkedUpTo; // the masks hold the bits from every position up to this one
    const TLineRules& FRules;
    std::size_t FTabWidth;
};

template <int Passes>
char* ConvertWholeLines(
    const char* begin, std::size_t size, std::uint64_t* scratch, char* out, const TLineRules& rules, TLineState& state)
{
    return TRegionLines<true, Passes>(begin, size, scratch, rules).Convert(out, state);
}

inline char* ConvertMarkedRegion(
    const char* begin, std::size_t size, std::uint64_t* scratch, char* out, const TLineRules& rules, TLineState& state)
{
    if (size > RegionMarkedBytes)
        return TRegionLines<false, -1>(begin, size, scratch, rules).Convert(out, state);
    if (rules.prefixCount != 0)
        return TRegionLines<true, -1>(begin, size, scratch, rules).Convert(out, state);
    static constexpr TRegionConverter byPasses[PassKinds] = {ConvertWholeLines<0>, ConvertWholeLines<1>,
        ConvertWholeLines<2>, ConvertWholeLines<3>, ConvertWholeLines<4>, ConvertWholeLines<5>, ConvertWholeLines<6>,
        ConvertWholeLines<7>, ConvertWholeLines<8>, ConvertWholeLines<9>, ConvertWholeLines<10>, ConvertWholeLines<11>,
        ConvertWholeLines<12>, ConvertWholeLines<13>, ConvertWholeLines<14>, ConvertWholeLines<15>};
    return byPasses[PassesOf(rules)](begin, size, scratch, out, rules, state);
}

} // namespace kelvo::engine::KELVO_INSTRUCTION_SET
