/*
 * Lists the converter copies this processor can run, once, and picks one of them for
 * ActiveInstructions. A set stored by UseInstructionSet wins on each call; without one, the
 * default worked out on first use applies.
 */
#include "InstructionSets.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kelvo::engine {

namespace {

std::atomic<const TInstructionSet*> ChosenSet{nullptr};

#if defined(KELVO_X86_64_SETS)
bool ProcessorRunsAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2")
        && __builtin_cpu_supports("popcnt");
}
#endif

std::vector<const TInstructionSet*> FindRunnableSets()
{
    std::vector<const TInstructionSet*> sets;
#if defined(KELVO_X86_64_SETS)
    // The order is the ranking: DefaultSet takes the front. Scalar goes in unconditionally, so the
    // list is never empty.
    if (ProcessorRunsAvx2())
        sets.push_back(&avx2::Instructions());
    sets.push_back(&sse2::Instructions());
#endif
    sets.push_back(&scalar::Instructions());
    return sets;
}

const TInstructionSet& DefaultSet()
{
    // The environment is read on the first call only, so later changes to it have no effect. A
    // name that matches no runnable set falls through to the fastest.
    static const TInstructionSet& set = []() -> const TInstructionSet& {
        const auto sets = RunnableInstructionSets();
        if (const char* wanted = std::getenv("KELVO_INSTRUCTION_SET"))
            for (const TInstructionSet* runnable : sets)
                if (std::strcmp(runnable->name, wanted) == 0)
                    return *runnable;
        return *sets.front();
    }();
    return set;
}

} // namespace

std::size_t RegionScratchWords(std::size_t size)
{
    // Five mask words per block, matching maskKinds and the block count in TMasks: 1000 bytes give
    // 5 * (15 + 3) = 90 words.
    return 5 * ((size < RegionMarkedBytes ? size : RegionMarkedBytes) / 64 + 3);
}

std::span<const TInstructionSet* const> RunnableInstructionSets()
{
    static const std::vector<const TInstructionSet*> sets = FindRunnableSets();
    return sets;
}

const TInstructionSet& ActiveInstructions()
{
    const TInstructionSet* chosen = ChosenSet.load(std::memory_order_relaxed);
    return chosen != nullptr ? *chosen : DefaultSet();
}

void UseInstructionSet(const TInstructionSet* set)
{
    ChosenSet.store(set, std::memory_order_relaxed);
}

} // namespace kelvo::engine
