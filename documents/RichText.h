#pragma once
// Rich Text Format: the body text of a document, and a document holding a text.

#include <optional>
#include <string>
#include <string_view>

namespace kelvo::documents {

// The body text, a CR LF for each paragraph or line break; nothing when the bytes are no
// well-formed document (not starting with "{\rtf", truncated, nested too deeply, a value out
// of range).
std::optional<std::u16string> ReadRichText(std::string_view document);

// A document in code page 949 with a Korean font whose body text is the given text; each
// line break (CR LF, CR or LF) becomes one paragraph mark.
std::string WriteRichText(std::u16string_view text);

} // namespace kelvo::documents
