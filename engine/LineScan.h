#pragma once
// The one place that splits a text into lines; TextToLines and ConvertText both use it,
// so the fused conversion cannot drift from the line model.

#include <string_view>

namespace kelvo {

// First CR or LF in [from, end), or end.
inline const char* FindLineBreak(const char* from, const char* end)
{
    while (from != end && *from != '\r' && *from != '\n')
        ++from;
    return from;
}

// Calls emit(line) for every line, in order: lines end at CR LF, a lone CR or a lone LF;
// everything from the first NUL on is ignored; a break at the very end adds no empty line.
template <class Emit>
void ForEachLine(std::string_view text, Emit&& emit)
{
    text = text.substr(0, text.find('\0'));
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end) {
        const char* const lineEnd = FindLineBreak(at, end);
        emit(std::string_view(at, static_cast<std::size_t>(lineEnd - at)));
        at = lineEnd;
        if (at != end && *at == '\r')
            ++at;
        if (at != end && *at == '\n')
            ++at;
    }
}

} // namespace kelvo
