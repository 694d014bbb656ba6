#pragma once
// The region converter of one instruction set: marking (Masks.h), the line loop (LineLoop.h)
// and pass 2 on its own (TabRuns.h), as the TInstructionSet of that set.
//
// Compiled once per set, each time in a file of its own that names the set and includes
// its vector first (RegionConverterAvx2.cpp, ...); the compiler flags of that file are the
// set's. Everything of a copy lies in the namespace named after its set, so no function of
// one copy can stand in for another's when the linker merges inline code. The copies use
// only builtins, vector intrinsics and the C library, no inline code of the C++ library,
// which would be shared between them under one name.

#if !defined(KELVO_INSTRUCTION_SET)
#error "define KELVO_INSTRUCTION_SET, the set's namespace, and include its vector first"
#endif

#include "InstructionSets.h"
#include "LineLoop.h"

#define KELVO_NAME_OF(set) #set
#define KELVO_NAME(set) KELVO_NAME_OF(set)

namespace kelvo::engine::KELVO_INSTRUCTION_SET {

const TInstructionSet& Instructions()
{
    static constexpr TInstructionSet set{
        KELVO_NAME(KELVO_INSTRUCTION_SET), MarkRegion, ConvertMarkedRegion, ExpandTabs};
    return set;
}

} // namespace kelvo::engine::KELVO_INSTRUCTION_SET
