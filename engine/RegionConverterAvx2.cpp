// The region converter built for AVX2 (this file alone is compiled with -mavx2); used only
// where the processor has it (InstructionSets.cpp).

#include "RegionConverter.h"

namespace kelvo::engine {

const TInstructionSet* Avx2Instructions()
{
#if defined(__AVX2__)
    static constexpr TInstructionSet avx2{MarkRegion, ConvertMarkedRegion, ExpandTabs};
    return &avx2;
#else
    return nullptr;
#endif
}

} // namespace kelvo::engine
