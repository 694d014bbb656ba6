#pragma once
// The conversion: up to four passes over the line list of a text, in a fixed order.

#include "TextPrimitives.h"

namespace kelvo {

struct TConvertOptions {
    bool RemoveLeadingSpaces = false;   // pass 1
    std::int32_t LeadingSpaceCount = 0;
    bool ExpandTabs = false;            // pass 2
    std::int32_t TabSpaceCount = 0;
    bool CollapseBlankLines = false;    // pass 3
    bool JoinLines = false;             // pass 4 and its exclusions
    bool JoinSkipSpaceStart = false;
    bool JoinSkipDigitStart = false;
    bool JoinSkipSymbolStart = false;
    bool JoinAddSpace = false;
    bool JoinSkipPrefixes = false;
    std::vector<ByteString> SkipPrefixes; // in order, empty entries kept (they never match)
    bool operator==(const TConvertOptions&) const = default;
};

// The converted text: every line followed by CR LF, or empty when no line is left.
// Never fails on its input; running out of memory throws std::bad_alloc.
ByteString ConvertText(std::string_view text, const TConvertOptions& options);

} // namespace kelvo
