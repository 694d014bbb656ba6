/*
 * Pins the output of ShownName and QuotedText to exact bytes: one quotes a name only when it must,
 * the other quotes text that has no need of it.
 */
#include "Quoting.h"

#include <doctest/doctest.h>

using namespace kelvo::cli;

TEST_CASE("names are shown as they are unless a control character would break the message")
{
    struct TCase {
        std::string_view name;
        std::string_view shown;
    };
    // A control byte without a letter escape becomes three octal digits: 0x1B is 27, octal 033.
    const TCase cases[] = {
        {"a.txt", "a.txt"},
        {"it's [\xeb\xb3\x80\xed\x99\x98] a\\b.txt",
            "it's [\xeb\xb3\x80\xed\x99\x98] a\\b.txt"},  // quotes, UTF-8, backslash
        {"\xbc\xd2\xbc\xb3.txt", "\xbc\xd2\xbc\xb3.txt"}, // code page 949 bytes
        {"a\nb", "'a\\nb'"},
        {"tab\there\r", "'tab\\there\\r'"},
        {"\x1b[31mred", "'\\033[31mred'"},
        {"del\x7f", "'del\\177'"},
        {"it's\n", "'it\\'s\\n'"},
        {"back\\slash\n", "'back\\\\slash\\n'"},
    };
    for (const TCase& c : cases) {
        INFO(c.name);
        CHECK(ShownName(c.name) == c.shown);
    }
    // Neither text holds a control character, yet both get quotes, even the empty one.
    CHECK(QuotedText("--x") == "'--x'");
    CHECK(QuotedText("") == "''");
}
