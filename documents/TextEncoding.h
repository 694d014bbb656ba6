#pragma once
// Turning document bytes into characters for display, and characters back into bytes;
// the code pages that Rich Text Format names; the encoding of a plain-text file.

#include "DocumentFile.h"
#include "EncodingGuess.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo::documents {

// Bytes that form no character show as U+FFFD.
std::u16string DecodeText(std::string_view bytes, TTextEncoding encoding);
// The same into out, which has room for bytes.size() characters (never more are written);
// gives the number of characters written.
std::size_t DecodeTextInto(std::string_view bytes, TTextEncoding encoding, char16_t* out);

// Characters without a code in code page 949 become '?'; a surrogate without its partner is
// '?' in code page 949, U+FFFD in UTF-8.
std::string EncodeText(std::u16string_view text, TTextEncoding encoding);

// The bytes in code page 949; nothing when a character has no code there.
std::optional<std::string> EncodeCp949(std::u16string_view text);
// The bytes in the encoding when they read back as the text; nothing when a character has
// no code there (a start string such an encoding cannot hold starts no line of its text).
std::optional<std::string> EncodeExactly(std::u16string_view text, TTextEncoding encoding);

// The bytes in a Windows code page (949, 1252, 10000, 65001, ...) as characters, bytes that
// form none (an incomplete one at the end too) as U+FFFD; code page 949 for a number that
// names no code page known here.
std::u16string DecodeCodePage(int codePage, std::string_view bytes);

// A plain-text file's bytes as a document: UTF-8 with a byte-order mark (the mark is taken
// off and remembered), UTF-16 with a byte-order mark or without one (its characters turned
// into UTF-8), otherwise by ByteTextEncoding. Except for UTF-16, the document keeps the bytes
// where they are.
TTextDocument PlainTextDocument(std::string fileBytes);

// What tells how PlainTextDocument takes a file besides ByteTextEncoding: its byte-order mark,
// or its being UTF-16 without one.
struct TPlainTextMark {
    std::size_t size = 0; // of the mark in front of the text
    bool utf8 = false;    // a UTF-8 mark
    std::optional<std::endian> utf16;
    bool operator==(const TPlainTextMark&) const = default;
};
// Of a file of size bytes whose first Utf16SampleSize bytes, or all, are head.
TPlainTextMark PlainTextMarkOf(std::string_view head, std::uint64_t size);

// How PlainTextDocument takes a plain-text file that is read a piece at a time from its start,
// holding only the bytes that tell it (its first Utf16SampleSize and TEncodingSample's), so
// that the file need not be held whole to be told.
class TPlainTextProbe {
public:
    // The file's next bytes.
    void Take(std::string_view bytes);
    // Whether the bytes taken tell how the whole file is taken, whatever follows (not before
    // the first Utf16SampleSize bytes are taken).
    bool Settled() const;
    // How the file is taken (settled as Settled() says): of the whole file once Settled(), or
    // when every byte of it was taken. Nothing when PlainTextDocument decodes it (UTF-16).
    std::optional<TPlainTextStart> Start() const;

private:
    std::string FHead; // the first Utf16SampleSize bytes
    std::uint64_t FSize = 0;
    bool FHeadWhole = false;
    // Once the head is whole, when it tells the mark whatever the size.
    std::optional<TPlainTextMark> FMark;
    TEncodingSample FSample;
};
// What a plain-text file holds in front of the text: a UTF-8 byte-order mark when it is written
// in UTF-8 and the format asks for one or the file encoding is UTF-8, otherwise nothing.
std::string_view PlainTextFileMark(TTextFormat format, TFileEncoding encoding = TFileEncoding::BySaveRule);

// Characters as code page 949 by the save rule: one that the code page lacks becomes its
// look-alike (Cp949LookAlikes.h), else "?"; replaced counts them, those written as nothing
// (TCp949Table::Dropped, such as a zero-width space) too.
struct TSavedCp949 {
    std::string bytes;
    std::size_t replaced = 0;
};
TSavedCp949 EncodeCp949ForSaving(std::u16string_view text);

// The bytes of a plain-text file of a document's text in the file encoding: the mark, then the
// body (the text's own bytes where they need no change); how many characters were replaced.
// Holds on to the text, which must outlive it.
class TPlainTextFile {
public:
    TPlainTextFile(std::string_view text, TTextFormat format, TFileEncoding encoding);

    std::string_view Mark() const { return FMark; }
    std::string_view Body() const { return FConverted ? std::string_view(*FConverted) : FText; }
    std::size_t Replaced() const { return FReplaced; }

    // The whole file, through the sink's Write(std::string_view) (a file being saved, an output
    // stream); gives Replaced().
    template <class TSink>
    std::size_t WriteTo(TSink& sink) const
    {
        sink.Write(Mark());
        sink.Write(Body());
        return Replaced();
    }

private:
    std::string_view FMark;
    std::string_view FText;
    std::optional<std::string> FConverted;
    std::size_t FReplaced = 0;
};

// Characters as a document: in code page 949 when it has every one of them, otherwise UTF-8;
// made from characters either way.
TTextDocument DocumentFromCharacters(std::u16string_view text);

} // namespace kelvo::documents
