#pragma once
// Hints to the operating system about how memory is going to be used.

#include <cstddef>

namespace kelvo {

// Asks for the whole 2 MiB pages inside [data, data + size) to be backed by huge pages,
// where the system supports it: a result of tens of megabytes is written once, front to
// back, and touching it in 4 KiB pages costs several times as long as the writing.
// Changes no content; does nothing for small buffers or where there is no such hint.
void PreferHugePages(void* data, std::size_t size);

} // namespace kelvo
