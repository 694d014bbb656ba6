#pragma once
// Byte strings as a failing check shows them, and the texts the cases are written in.

#include "ConvertText.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kelvo::test {

// The first bytes, printable ASCII as it stands and every other byte as \xNN.
inline std::string Shown(std::string_view bytes)
{
    constexpr std::size_t most = 4000;
    std::string shown;
    for (const char c : bytes.substr(0, most)) {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(static_cast<unsigned char>(c)));
        shown += c >= ' ' && c <= '~' && c != '\\' ? std::string(1, c) : std::string(escaped);
    }
    return bytes.size() > most ? shown + "..." : shown;
}

// The text LinesToText would give: every line followed by CR LF.
inline TByteString CrLfText(std::initializer_list<std::string_view> lines)
{
    TByteString text;
    for (const std::string_view line : lines)
        (text += line) += "\r\n";
    return text;
}

} // namespace kelvo::test
