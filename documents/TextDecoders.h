#pragma once
// Table-driven decoders for the two encodings documents are held in. Each gives exactly what
// ICU's decoders give ("windows-949" for code page 949), U+FFFD on bytes that form no
// character included, at several times their speed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo::documents {

// Bytes of code page 949 as characters; a lead byte without its trail at the end is U+FFFD.
std::u16string DecodeCp949(std::string_view bytes);

// Bytes of UTF-8 as characters: each byte of a sequence that is not complete and valid is
// U+FFFD; a byte-order mark stays in the text as U+FEFF.
std::u16string DecodeUtf8(std::string_view bytes);

// The same into out, which has room for bytes.size() characters (never more are written);
// each gives the number of characters written.
std::size_t DecodeCp949Into(std::string_view bytes, char16_t* out);
std::size_t DecodeUtf8Into(std::string_view bytes, char16_t* out);

// A character of UTF-8 and the bytes it takes.
struct TUtf8Sequence {
    char32_t code;
    int length;
};

// The UTF-8 sequence at the start of [in, end), or nothing when it is not complete and valid
// (shortest form, no surrogate, at most U+10FFFF).
std::optional<TUtf8Sequence> ReadUtf8Sequence(const unsigned char* in, const unsigned char* end);

// The first byte of [in, end) that is no ASCII, or end.
const unsigned char* SkipAscii(const unsigned char* in, const unsigned char* end);

} // namespace kelvo::documents
