#pragma once
// Text in the code pages that Windows numbers (1252, 932, 10000 for Mac Roman, ...), decoded by
// the system's own converters: iconv on POSIX systems, MultiByteToWideChar on Windows.

#include <optional>
#include <string>
#include <string_view>

namespace kelvo::platform {

// The bytes in the code page as characters, bytes that form none as U+FFFD; nothing when the
// system knows no such code page.
std::optional<std::u16string> DecodeCodePage(unsigned codePage, std::string_view bytes);

} // namespace kelvo::platform
