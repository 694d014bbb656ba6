/*
 * Explains why a file system would refuse a name. WindowsNameFault judges the bytes alone, so it
 * can be asked before anything is tried; RefusedNameReason starts from a failure, looks for such a
 * fault first, then at the length, and ends with a general sentence.
 */
#include "NameRules.h"

#include <cerrno>
#include <cstdio>

namespace kelvo::platform {

namespace {

constexpr std::string_view RefusedCharacters = ":?*\"<>|\\";
constexpr std::size_t LongestName = 255; // UTF-16 units, as these file systems count

// UTF-16 units of a UTF-8 name: one for each character, two for one beyond U+FFFF.
std::size_t Utf16Length(std::string_view name)
{
    std::size_t units = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes add nothing, and a lead byte from 0xF0 adds two: C3 A9 gives 1, F0 9F
        // 98 80 gives 2.
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    return units;
}

bool HasNonAscii(std::string_view name)
{
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

} // namespace

std::string WindowsNameFault(std::string_view name)
{
    for (const char c : name) {
        if (RefusedCharacters.find(c) != std::string_view::npos)
            return std::string("the character '") + c + "'";
        // Without the cast, bytes from 0x80 would be negative where char is signed and pass for
        // control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
            char code[48];
            std::snprintf(code, sizeof code, "the control character U+%04X", unsigned(c));
            return code;
        }
    }
    if (name.ends_with('.') && name != "." && name != "..")
        return "a dot at its end";
    if (name.ends_with(' '))
        return "a space at its end";
    return {};
}

std::string RefusedNameReason(std::string_view name, int code)
{
    if (code != EINVAL && code != EPERM && code != EILSEQ && code != ENAMETOOLONG && code != ENOENT)
        return {};
    if (const std::string fault = WindowsNameFault(name); !fault.empty())
        return "the file system does not accept a name with " + fault;
    const std::size_t length = Utf16Length(name);
    // Either count can exceed the limit: 200 Cyrillic letters are 200 units but 400 bytes.
    if (code == ENAMETOOLONG || length > LongestName || name.size() > LongestName)
        return "the name is too long for the file system (" + std::to_string(length) + " characters, "
            + std::to_string(name.size()) + " bytes; at most " + std::to_string(LongestName) + ")";
    // With no fault in the name itself, ENOENT more likely means a missing folder, so the name is
    // not blamed.
    if (code == ENOENT)
        return {};
    return std::string("the file system does not accept the name")
        + (HasNonAscii(name) ? " (its driver may take no characters beyond ASCII)" : "");
}

} // namespace kelvo::platform
