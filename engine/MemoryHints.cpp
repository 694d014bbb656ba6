/*
 * Trims a buffer to its whole 2 MiB pages before calling madvise, which needs a page-aligned
 * start.
 */
#include "MemoryHints.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kelvo {

void PreferHugePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t hugePage = std::uintptr_t{1} << 21;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // From 3 MiB with size 6 MiB, first is 4 MiB and last 8 MiB; in small buffers last may fall
    // below first.
    const std::uintptr_t first = (begin + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t last = (begin + size) & ~(hugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // only a hint: failure is fine
#endif
}

} // namespace kelvo
