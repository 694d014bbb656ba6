#pragma once
// Turning document bytes into characters for display, and characters back into bytes;
// recognising the encoding of a plain-text file.

#include "DocumentFile.h"

#include <QString>
#include <QStringDecoder>
#include <optional>

namespace kelvo::documents {

// Bytes that form no character show as U+FFFD.
QString DecodeText(QByteArrayView bytes, TextEncoding encoding);
// Characters without a code in code page 949 become '?'.
QByteArray EncodeText(QStringView text, TextEncoding encoding);

// The bytes in code page 949; nothing when a character has no code there.
std::optional<QByteArray> EncodeCp949(QStringView text);
// The bytes in the encoding when they read back as the text; nothing when a character has
// no code there (a start string such an encoding cannot hold starts no line of its text).
std::optional<QByteArray> EncodeExactly(QStringView text, TextEncoding encoding);

// A decoder for a Windows code page number (949, 1252, 65001, ...); code page 949 for a
// number that names no known code page.
QStringDecoder CodePageDecoder(int codePage);
// Decodes bytes as a whole: an incomplete sequence at the end shows as U+FFFD.
QString DecodeComplete(QStringDecoder& decoder, QByteArrayView bytes);

// A plain-text file's bytes as a document: UTF-8 with a byte-order mark (the mark is taken
// off and remembered), UTF-16 with a byte-order mark or without one (turned into UTF-8 with
// a mark), otherwise by ByteTextEncoding. Except for UTF-16, the document adopts the bytes
// as they are.
TextDocument PlainTextDocument(QByteArray fileBytes);
// What a plain-text file holds in front of the text: a UTF-8 byte-order mark when the format
// asks for one, otherwise nothing.
QByteArrayView PlainTextFileMark(TextFormat format);

// Characters as a document: in code page 949 when it has every one of them, otherwise UTF-8.
TextDocument DocumentFromCharacters(QStringView text);

} // namespace kelvo::documents
