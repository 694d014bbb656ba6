#pragma once
// Telling the encoding of a plain text that carries no byte-order mark.

#include "DocumentFile.h"

#include <QByteArrayView>
#include <QStringConverter>
#include <optional>

namespace kelvo::documents {

// UTF-16 without a mark: the byte order whose high bytes are mostly NUL, or in which the
// start reads as text of the common scripts (Hangul, CJK, Kana, Latin, ...) with its spaces
// or line breaks as units; nothing for any other text.
std::optional<QStringConverter::Encoding> Utf16ByteOrder(QByteArrayView bytes);

// UTF-8 for valid UTF-8, unless the bytes read better as code-page-949 Korean; code page 949
// for anything else. Of a text beyond 64 KiB only the first 1,024 characters beyond ASCII are
// looked at.
TextEncoding ByteTextEncoding(QByteArrayView bytes);

} // namespace kelvo::documents
