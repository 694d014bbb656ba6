#pragma once
// What the region converters (regions/) need to know about one conversion, as plain data:
// they are compiled once per instruction set, and plain data is all that may cross between
// those copies (no inline function is shared with them).

#include <cstddef>
#include <cstdint>

namespace kelvo::engine {

struct TPrefixBytes {
    const char* data;
    std::size_t size; // at least 2: an empty start string never matches, a one-byte one is a first-byte rule
};

struct TLineRules {
    std::size_t leadingSpaces = 0; // pass 1's count; 0: pass off
    std::size_t tabWidth = 0;      // pass 2's count; 0: pass off
    bool collapseBlankLines = false;
    bool joinLines = false;
    bool joinAddSpace = false;
    // Pass 4's class rule and its one-byte start strings, by the first byte as pass 2 leaves it.
    bool breaksOnFirstByte[256] = {};
    const TPrefixBytes* prefixes = nullptr; // the longer start strings
    std::size_t prefixCount = 0;
};

// What one region leaves for the next.
struct TLineState {
    bool blankRunOpen = false; // pass 3
};

// Room a region's output may need beyond the bytes it produces (whole vector stores).
inline constexpr std::size_t RegionOutputSlack = 256;

// Of a longer region (one long line), the first bytes alone are marked ahead.
inline constexpr std::size_t RegionMarkedBytes = std::size_t{1} << 17;

// The words of scratch memory the region converters need for a region of size bytes.
std::size_t RegionScratchWords(std::size_t size);

// What marking finds in a region besides its masks.
struct TRegionMarks {
    std::size_t tabs;     // the number of tabs
    std::size_t firstNul; // the offset of the first NUL, or the region's size when it holds none
};

// A region is converted in two steps on the same scratch memory. Its lines each end at a
// break or at its end. Marking tells where its first NUL is: only a region without one is
// converted (the text ends there, so the caller marks the bytes before it again). Converting writes
// to out, which has room for 2 bytes per byte of the region, tabWidth - 1 more per tab, 2
// more and RegionOutputSlack, and returns the end of what was written. Pass 4's final CR LF
// is not written: only the end of the text knows it.
using TRegionMarker = TRegionMarks (*)(const char* begin, std::size_t size, std::uint64_t* scratch);
using TRegionConverter = char* (*)(const char* begin, std::size_t size, std::uint64_t* scratch, char* out,
    const TLineRules& rules, TLineState& state);
// Pass 2 alone, on what the converter wrote with the other passes (rules with tabWidth 0 but
// the first-byte rule of tabWidth): every tab becomes tabWidth spaces, so the bytes come out as
// those of the four passes. Not for start strings of 2 bytes or more, which are tested against
// the line with its tabs expanded. out has room for the result and RegionOutputSlack more;
// returns the end of what was written. The bytes may lie in that room, as long as they begin
// at least TabExpansionLead bytes plus what their tabs add after out: every byte is read
// before the writing reaches it.
inline constexpr std::size_t TabExpansionLead = 256;
using TTabExpander = char* (*)(const char* begin, std::size_t size, char* out, std::size_t tabWidth);

} // namespace kelvo::engine
