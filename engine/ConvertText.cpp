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

ByteString ConvertText(std::string_view text, const TConvertOptions& options)
{
    // Most texts come out about as long as they went in; the room grows when one does not.
    ByteString result;
    result.reserve(text.size() + text.size() / 8 + 4096);
    PreferHugePages(result.data(), result.capacity());
    TStreamConverter converter(options);
    converter.Finish(text, result);
    return result;
}

} // namespace kelvo
