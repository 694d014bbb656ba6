#pragma once
// The characters that code page 949 lacks but has a look-alike for, as a text saved in the code
// page shows them: "—" as "―", "•" as "·", "©" as "ⓒ", "é" as "e", a no-break space as a space.

#include <optional>

namespace kelvo::documents {

// The look-alike of a character that code page 949 lacks; nothing for one it has, and for one
// without a look-alike there (written as "?").
std::optional<char16_t> Cp949LookAlike(char32_t character);

} // namespace kelvo::documents
