#pragma once
// The copies of the region converter, one per instruction set (regions/), and the choice of
// the one that conversions use.

#include "LineRules.h"

#include <span>

namespace kelvo::engine {

struct TInstructionSet {
    const char* name; // as KELVO_INSTRUCTION_SET names it: "avx2", "sse2", "scalar"
    TRegionMarker mark;
    TRegionConverter convert;
    TTabExpander expandTabs;
};

// Each set's copy, built where the compiler targets the processor family (see CMakeLists.txt).
namespace avx2 {
const TInstructionSet& Instructions();
}
namespace sse2 {
const TInstructionSet& Instructions();
}
namespace scalar {
const TInstructionSet& Instructions();
}

// The sets built into the program that the processor runs, fastest first; the last, scalar,
// runs everywhere.
std::span<const TInstructionSet* const> RunnableInstructionSets();

// The set that converters use from their start: the one set by UseInstructionSet, else the
// one the environment variable KELVO_INSTRUCTION_SET names if it is runnable, else the
// fastest.
const TInstructionSet& ActiveInstructions();

// For tests and measurements: the set later converters use (one of RunnableInstructionSets);
// nullptr goes back to the choice of ActiveInstructions.
void UseInstructionSet(const TInstructionSet* set);

} // namespace kelvo::engine
