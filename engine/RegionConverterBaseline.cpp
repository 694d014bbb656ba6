// The region converter built for the baseline of the platform (plain x86-64: SSE2).

#include "RegionConverter.h"

namespace kelvo::engine {

const TInstructionSet& BaselineInstructions()
{
    static constexpr TInstructionSet baseline{MarkRegion, ConvertMarkedRegion, ExpandTabs};
    return baseline;
}

} // namespace kelvo::engine
