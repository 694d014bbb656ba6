#pragma once
// The conversion of a text that arrives in pieces, cut anywhere: each piece's whole lines
// are converted at once and the output grows as they are; only the line still open at the
// piece's end is kept, with whether a CR ended the piece, so that a CR LF cut in two stays one
// break. Pass 3's run of blank lines carries over; pass 4's accumulator is the output's tail,
// so only its final CR LF waits for the end of the text. ConvertText is this with the whole
// text as the one piece.
//
// A line longer than LineHeadBytes is not kept whole: once its first bytes decide what the
// passes do with it (DecidesLine), they are converted as a line, and the rest of it only has
// its tabs expanded as it comes, up to its end, where the line's break is written. A line
// that is blank so far is decided too where its bytes come out the same whether it stays
// blank or not; pass 3 then learns at its end whether it was.
//
// So a text cut after line breaks converts piece by piece on separate converters too, each
// started where its piece starts: a piece's output depends on the text before it only
// through whether the line before it is blank; and a text cut inside a line that its first
// bytes decide, too: the converter before the cut writes the line's head (FlushDecidedLine),
// the one after it starts inside the line, told whether the line is blank so far. Where the
// first bytes of a blank line do not decide it, a caller that has looked further (TLineRest)
// does: only a blank line that pass 3 drops is left to it to skip.

#include "ConvertText.h"
#include "InstructionSets.h"

#include <optional>

namespace kelvo {

// Where a converter starts in the text: at a line start.
struct TStreamStart {
    std::uint64_t offset = 0; // bytes of the text before it, for NulOffset
    // The line before it is blank; inside a line (insideDecidedLine), that line is blank so far.
    bool afterBlankLine = false;
    // It starts inside a line whose head was written (FlushDecidedLine): up to the line's end
    // the bytes only have their tabs expanded.
    bool insideDecidedLine = false;
};

// The open line's bytes kept before its head is converted, when they decide it.
inline constexpr std::size_t LineHeadBytes = std::size_t{1} << 16;

// What the rest of a line is known to hold beyond the bytes of it so far: nothing known, only
// bytes up to 0x20 to its end (or the text's first NUL), or a byte above 0x20.
enum class TLineRest { Unknown, Blank, NotBlank };

class TStreamConverter {
public:
    explicit TStreamConverter(const TConvertOptions& options);
    TStreamConverter(const TStreamConverter&) = delete;
    TStreamConverter& operator=(const TStreamConverter&) = delete;

    // Starts again at start, forgetting what was fed before: a converter is used for many
    // pieces of a text without setting up its rules again.
    void Restart(TStreamStart start);

    // Appends to out what the piece completes.
    void Feed(std::string_view piece, TByteString& out);
    // The text ends with lastPiece (which may be empty): appends the rest of the conversion.
    // Call it once, and feed nothing after it.
    void Finish(std::string_view lastPiece, TByteString& out);

    // Where the text's first NUL is, counted from the text's start, once a piece held it:
    // nothing from there on is converted.
    std::optional<std::uint64_t> NulOffset() const { return FNulOffset; }

    // Whether the bytes of a line from its start on decide what the passes do with the line,
    // whatever follows them; afterBlankLine: the line before it is blank. They do once they
    // reach past pass 1's count and the start strings, and either hold a byte above 0x20 or
    // come out the same when the line stays blank: pass 3 does not drop it, and pass 4 puts
    // it on an output line of its own either way.
    bool DecidesLine(std::string_view lineHead, bool afterBlankLine) const;
    // The bytes of a line from its start that the passes look at besides its blankness.
    std::size_t HeadBytes() const { return FRules.leadingSpaces + FLongestPrefix; }
    // Whether pass 3 drops a blank line; afterBlankLine: the line before it is blank.
    bool DropsBlankLine(bool afterBlankLine) const { return FRules.collapseBlankLines && afterBlankLine; }
    // When the line still open after the pieces fed is decided by its bytes so far and what
    // its rest is known to hold, appends what they give and returns true: the text may go on
    // in a converter started inside the line. Else returns false and changes nothing. A blank
    // line that pass 3 drops is not decided by knowing that it is blank.
    bool FlushDecidedLine(TByteString& out, TLineRest rest = TLineRest::Unknown);

private:
    void Take(std::string_view piece, TByteString& out, bool textEnds);
    static void Skip(std::string_view& piece, std::uint64_t& offset, std::size_t count);
    // The bytes before the first NUL; offset: where they are in the text.
    std::string_view BeforeNul(std::string_view bytes, std::uint64_t offset);
    std::size_t BreakSize(std::string_view rest);
    void ConvertLines(std::string_view lines, std::uint64_t offset, TByteString& out);
    void ContinueLine(std::string_view bytes, TByteString& out);
    void ConvertHeadOfLongLine(TByteString& out);
    bool BreaksUnlessBlank(std::string_view lineHead) const;
    void EndOpenLine(TByteString& out);
    bool ConvertRegion(std::string_view region, std::uint64_t offset, TByteString& out);

    std::vector<TByteString> FPrefixBytes;
    std::vector<engine::TPrefixBytes> FPrefixes;
    engine::TLineRules FRules;
    engine::TLineRules FUntabbedRules; // rules_ but pass 2, which runs apart (ConvertRegion)
    engine::TLineState FState;
    const engine::TInstructionSet& FInstructions;
    std::vector<std::uint64_t> FScratch; // the region converters' masks
    std::size_t FLongestPrefix = 1;      // at least the first byte, for pass 4's class
    TByteString FOpenLine;
    bool FLineHeadWritten = false; // the open line's head is written: the rest of it only has its tabs expanded
    bool FCrEndedPiece = false;    // an LF at the next piece's start belongs to that CR's break
    std::uint64_t FFed = 0;
    std::optional<std::uint64_t> FNulOffset;
};

// Whether bytes hold no byte above 0x20: a line of them is blank.
bool IsBlank(std::string_view bytes);

// Whether the last line of text, which ends with a whole line break (not a CR whose LF may
// follow), is blank: what a converter started after it is told.
bool EndsWithBlankLine(std::string_view text);

} // namespace kelvo
