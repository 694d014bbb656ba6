#pragma once
// How doctest shows the texts of the document tests when a check fails: UTF-16 text as ASCII
// with \uXXXX for every other unit, bytes as ASCII with \xXX for every other byte.

#include <doctest/doctest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace doctest {

template <>
struct StringMaker<std::u16string> {
    static String convert(const std::u16string& text)
    {
        std::string shown = "u\"";
        for (const char16_t unit : text) {
            char escaped[8];
            if (unit >= 0x20 && unit < 0x7F && unit != u'\\') {
                shown += char(unit);
            } else {
                std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(unit));
                shown += escaped;
            }
        }
        return (shown + "\"").c_str();
    }
};

template <>
struct StringMaker<std::string> {
    static String convert(const std::string& bytes)
    {
        std::string shown = "\"";
        for (const char byte : bytes) {
            const unsigned value = static_cast<unsigned char>(byte);
            char escaped[8];
            if (value >= 0x20 && value < 0x7F && byte != '\\') {
                shown += byte;
            } else {
                std::snprintf(escaped, sizeof escaped, "\\x%02X", value);
                shown += escaped;
            }
        }
        return (shown + "\"").c_str();
    }
};

template <typename T>
struct StringMaker<std::optional<T>> {
    static String convert(const std::optional<T>& value)
    {
        return value ? StringMaker<T>::convert(*value) : String("nothing");
    }
};

} // namespace doctest
