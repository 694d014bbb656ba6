// Choosing the region converter once, by what the processor can do.

#include "LineRules.h"

#include <atomic>

namespace kelvo::engine {

namespace {

std::atomic<bool> baselineForced{false};

bool ProcessorRunsAvx2Build()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2")
           && __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

} // namespace

const TInstructionSet& ActiveInstructions()
{
    static const TInstructionSet* const avx2 = ProcessorRunsAvx2Build() ? Avx2Instructions() : nullptr;
    return avx2 != nullptr && !baselineForced.load(std::memory_order_relaxed) ? *avx2 : BaselineInstructions();
}

void ForceBaselineInstructions(bool force)
{
    baselineForced.store(force, std::memory_order_relaxed);
}

} // namespace kelvo::engine
