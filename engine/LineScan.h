#pragma once
// The line model as TextToLines applies it. The conversion finds its lines in its own way
// (RegionConverter.h); the equivalence tests hold the two together.

#include "ByteFinder.h"

#include <string_view>

namespace kelvo {

// Calls emit(line) for every line, in order: lines end at CR LF, a lone CR or a lone LF;
// everything from the first NUL on is ignored; a break at the very end adds no empty line.
template <class Emit>
void ForEachLine(std::string_view text, Emit&& emit)
{
    text = text.substr(0, text.find('\0'));
    TByteFinder<'\r', '\n'> breaks(text);
    std::size_t at = 0;
    while (at != text.size()) {
        const std::size_t lineEnd = breaks.Next(at);
        emit(text.substr(at, lineEnd - at));
        at = lineEnd;
        if (at != text.size() && text[at] == '\r')
            ++at;
        if (at != text.size() && text[at] == '\n')
            ++at;
    }
}

} // namespace kelvo
