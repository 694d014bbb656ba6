#pragma once
// Hints to the operating system about how memory is going to be used. Header-only, so that
// the engine and the document module can share it without depending on each other.

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kelvo {

// Asks for the whole 2 MiB pages inside [data, data + size) to be backed by huge pages,
// where the system supports it: a buffer of tens of megabytes is filled once, front to
// back, and touching it in 4 KiB pages costs several times as long as the filling.
// Changes no content; does nothing for small buffers or where there is no such hint.
inline void PreferHugePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t hugePage = std::uintptr_t{1} << 21;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t last = (begin + size) & ~(hugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // only a hint: failure is fine
#endif
}

} // namespace kelvo
