/*
 * Makes given text fit one line of a message, escaping character by character; names without
 * control characters pass unquoted.
 */
#include "Quoting.h"

#include <algorithm>
#include <cstdio>

namespace kelvo::cli {

namespace {

bool IsControl(char c)
{
    // Where char is signed, bytes from 0x80 up are negative and would count as controls without
    // the cast, garbling non-ASCII names.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

std::string Escaped(char c)
{
    switch (c) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    case '\\':
        return "\\\\";
    case '\'':
        return "\\'";
    default:
        break;
    }
    if (!IsControl(c))
        return std::string(1, c);
    // Room for a backslash, three octal digits and the terminator: 0x1b becomes \033.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\%03o", unsigned(static_cast<unsigned char>(c)));
    return escaped;
}

} // namespace

std::string QuotedText(std::string_view text)
{
    std::string quoted(1, '\'');
    for (const char c : text)
        quoted += Escaped(c);
    quoted += '\'';
    return quoted;
}

std::string ShownName(std::string_view name)
{
    return std::any_of(name.begin(), name.end(), IsControl) ? QuotedText(name) : std::string(name);
}

} // namespace kelvo::cli
