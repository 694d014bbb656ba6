#pragma once
// Telling the encoding of a plain text that carries no byte-order mark: of the readings of its
// bytes, the one that makes the likelier text (EncodingModel.h).

#include "DocumentFile.h"

#include <bit>
#include <optional>
#include <string_view>

namespace kelvo::documents {

// UTF-16 without a mark: the byte order whose high bytes are mostly NUL, or whose reading of
// the text's start holds only characters of text and is likelier than reading it one or two
// bytes a character; nothing for any other text.
std::optional<std::endian> Utf16ByteOrder(std::string_view bytes);

// UTF-8 or code page 949, whichever reading is the likelier text; UTF-8 when both read the
// same (ASCII). Told from the first characters beyond ASCII, wherever they are, with what
// stands around them; a character cut off at the text's end counts for neither.
TTextEncoding ByteTextEncoding(std::string_view bytes);

// Whether these first bytes of a text hold all that Utf16ByteOrder and ByteTextEncoding look at,
// so that they tell of the whole text what they tell of these bytes (Utf16ByteOrder of an even
// number of them).
bool EncodingSettledBy(std::string_view start);

} // namespace kelvo::documents
