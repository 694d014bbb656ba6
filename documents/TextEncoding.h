#pragma once
// Turning document bytes into characters for display, and characters back into bytes.

#include "DocumentFile.h"

#include <QString>

namespace kelvo::documents {

// Bytes that form no character show as U+FFFD.
QString DecodeText(QByteArrayView bytes, TextEncoding encoding);
QByteArray EncodeText(QStringView text, TextEncoding encoding);

} // namespace kelvo::documents
