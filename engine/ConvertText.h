#pragma once
// The conversion: up to four passes over the line list of a text, in a fixed order.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// Text is bytes of the ANSI code page (949 on Korean systems); nothing here decodes characters.
using TByteString = std::string;

struct TConvertOptions {
    bool RemoveLeadingSpaces = false; // pass 1
    std::int32_t LeadingSpaceCount = 0;
    bool ExpandTabs = false; // pass 2
    std::int32_t TabSpaceCount = 0;
    bool CollapseBlankLines = false; // pass 3
    bool JoinLines = false;          // pass 4 and its exclusions
    bool JoinSkipSpaceStart = false;
    bool JoinSkipDigitStart = false;
    bool JoinSkipSymbolStart = false;
    bool JoinAddSpace = false;
    bool JoinSkipPrefixes = false;
    std::vector<TByteString> SkipPrefixes; // in order, empty entries kept (they never match)
    bool operator==(const TConvertOptions&) const = default;
};

// A count of TConvertOptions from a spin edit's value: truncated toward zero, clamped to
// the 32-bit range, 0 for NaN.
std::int32_t ValueToCount(double value);

// The converted text: every line followed by CR LF, or empty when no line is left.
// Never fails on its input; running out of memory throws std::bad_alloc.
TByteString ConvertText(std::string_view text, const TConvertOptions& options);
// The same into out, emptied first: its memory is used again where it is large enough, so a
// caller that converts again and again takes no new memory each time.
void ConvertTextInto(std::string_view text, const TConvertOptions& options, TByteString& out);
// The room ConvertTextInto makes in out before it starts.
std::size_t ConvertedRoom(std::string_view text);

} // namespace kelvo
