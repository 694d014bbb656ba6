#include "ConvertText.h"

#include "MemoryHints.h"
#include "StreamConverter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvo {

std::int32_t ValueToCount(double value)
{
    // Out-of-range and NaN values would make the cast undefined; clamp them instead.
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(value))
        return 0;
    return static_cast<std::int32_t>(std::trunc(std::clamp(value, lowest, highest)));
}

// Most texts come out about as long as they went in; the room grows when one does not.
std::size_t ConvertedRoom(std::string_view text)
{
    return text.size() + text.size() / 8 + 4096;
}

TByteString ConvertText(std::string_view text, const TConvertOptions& options)
{
    TByteString result;
    result.reserve(ConvertedRoom(text));
    PreferHugePages(result.data(), result.capacity());
    ConvertTextInto(text, options, result);
    return result;
}

void ConvertTextInto(std::string_view text, const TConvertOptions& options, TByteString& out)
{
    out.clear();
    out.reserve(ConvertedRoom(text));
    TStreamConverter(options).Finish(text, out);
}

} // namespace kelvo
