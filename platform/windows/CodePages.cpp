#include "CodePages.h"

#include <climits>

#include <windows.h>

namespace kelvo::platform {

namespace {

// The characters of the bytes, or nothing when one of them forms none.
std::optional<std::u16string> Converted(unsigned codePage, std::string_view bytes)
{
    const int size = int(bytes.size());
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::u16string text(std::size_t(length), u'\0');
    MultiByteToWideChar(
        codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()), length);
    return text;
}

// Character by character: a lead byte takes its trail along; what forms no character is
// U+FFFD (the system would put its code page's own default character there, "・" for 932).
std::u16string ConvertedEach(unsigned codePage, std::string_view bytes)
{
    std::u16string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const bool lead = IsDBCSLeadByteEx(codePage, BYTE(bytes[at])) && at + 1 < bytes.size();
        const std::size_t length = lead ? 2 : 1;
        const std::optional<std::u16string> character = Converted(codePage, bytes.substr(at, length));
        text += character ? *character : u"\uFFFD";
        at += character || !lead ? length : 1; // a bad pair's second byte starts afresh
    }
    return text;
}

} // namespace

std::optional<std::u16string> DecodeCodePage(unsigned codePage, std::string_view bytes)
{
    if (!IsValidCodePage(codePage) || bytes.size() > std::size_t(INT_MAX))
        return std::nullopt;
    if (bytes.empty())
        return std::u16string();
    if (std::optional<std::u16string> text = Converted(codePage, bytes))
        return text;
    return ConvertedEach(codePage, bytes);
}

} // namespace kelvo::platform
