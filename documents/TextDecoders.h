#pragma once
// Table-driven decoders for the two encodings documents are held in. Each gives exactly what
// Qt's decoder gives (ICU's "windows-949" for code page 949), U+FFFD on bytes that form no
// character included, at several times its speed.

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace kelvo::documents {

// Bytes of code page 949 as characters; a lead byte without its trail at the end is U+FFFD.
QString DecodeCp949(QByteArrayView bytes);

// Bytes of UTF-8 as characters; a byte-order mark stays in the text as U+FEFF.
QString DecodeUtf8(QByteArrayView bytes);

// A character of UTF-8 and the bytes it takes.
struct Utf8Sequence {
    char32_t code;
    int length;
};

// The UTF-8 sequence at the start of [in, end), or nothing when it is not complete and valid
// (shortest form, no surrogate, at most U+10FFFF).
std::optional<Utf8Sequence> ReadUtf8Sequence(const uchar* in, const uchar* end);

// The first byte of [in, end) that is no ASCII, or end.
const uchar* SkipAscii(const uchar* in, const uchar* end);

} // namespace kelvo::documents
