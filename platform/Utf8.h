#pragma once
// UTF-8 as the texts of this layer hold it: messages, and the names that Windows takes as
// UTF-16. Bytes that form no character become U+FFFD, one for each longest start of a
// sequence that could have been valid (as the Unicode standard recommends).

#include <string>
#include <string_view>

namespace kelvo::platform {

// The bytes, each invalid part replaced; valid UTF-8 comes back unchanged.
std::string ValidUtf8(std::string_view bytes);

std::u16string Utf16FromUtf8(std::string_view bytes);

// A surrogate without its partner becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

} // namespace kelvo::platform
