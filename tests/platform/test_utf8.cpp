// UTF-8 as messages and Windows names hold it: what forms no character, and the way to
// UTF-16 and back.

#include "Utf8.h"

#include <doctest/doctest.h>

#include <string>

using namespace kelvo::platform;

// U+FFFD in UTF-8, spelled out in the strings below.
#define FFFD "\xef\xbf\xbd"

// Both functions must agree on what is invalid: the same expected text is checked for ValidUtf8
// and for the round trip through UTF-16.
TEST_CASE("valid UTF-8 stays as it is; each longest invalid start becomes one U+FFFD")
{
    // In "cut short before an ASCII byte", ea b0 is a good start of three bytes, so the two give
    // one U+FFFD and z survives. In "surrogate", ed admits no a0 after it, so each of the three
    // bytes stands alone and gives its own.
    const struct {
        const char* name;
        std::string bytes;
        std::string valid;
    } cases[] = {
        {"ASCII and Korean", "a 가\xed\x9e\xa3", "a 가\xed\x9e\xa3"},
        {"four bytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"a lone continuation", "a\x80z", "a" FFFD "z"},
        {"cut short before an ASCII byte", "\xea\xb0z", FFFD "z"},
        {"cut short at the end", "z\xf0\x9f\x98", "z" FFFD},
        {"overlong", "\xc0\xaf", FFFD FFFD},
        {"overlong of three", "\xe0\x80\xaf", FFFD FFFD FFFD},
        {"surrogate", "\xed\xa0\x80", FFFD FFFD FFFD},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", FFFD FFFD FFFD FFFD},
        {"code page 949", "\xb0\xa1", FFFD FFFD},
    };
    for (const auto& c : cases) {
        INFO(c.name);
        CHECK(ValidUtf8(c.bytes) == c.valid);
        CHECK(Utf8FromUtf16(Utf16FromUtf8(c.bytes)) == c.valid);
    }
}

TEST_CASE("UTF-16 from UTF-8 and back, surrogate pairs included; a lone surrogate becomes U+FFFD")
{
    CHECK(Utf16FromUtf8("a가\xf0\x9f\x98\x80") == u"a가\U0001F600");
    CHECK(Utf8FromUtf16(u"[변환] 소설.txt") == "[변환] 소설.txt");
    // The arrays have no terminating zero, so the length 2 is passed with each.
    const char16_t loneHigh[] = {0xD800, u'a'}, loneLow[] = {u'a', 0xDC00};
    CHECK(Utf8FromUtf16({loneHigh, 2}) == FFFD "a");
    CHECK(Utf8FromUtf16({loneLow, 2}) == "a" FFFD);
}
