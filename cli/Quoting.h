#pragma once
// Names and other given text as one-line messages show them.

#include <string>
#include <string_view>

namespace kelvo::cli {

// The text in single quotes, a control character, a quote or a backslash in it written as a
// C escape ('a\nb'), so that it neither splits the message's line nor moves the terminal's
// cursor.
std::string QuotedText(std::string_view text);

// A file's name as messages show it: as it is, or quoted as above where it holds a control
// character.
std::string ShownName(std::string_view name);

} // namespace kelvo::cli
