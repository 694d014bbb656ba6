#pragma once
// Reading and writing document files: plain text or Rich Text Format by extension.
// The text stays bytes; the format records how those bytes are shown and saved.

#include "DocumentError.h"
#include "FilePath.h"
#include "SafeFileWriter.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo::documents {

// The file types that loading and saving take and throw.
using platform::TDocumentError;
using platform::TExistingTarget;
using platform::TFilePath;

enum class TTextEncoding { Cp949, Utf8 };

struct TTextFormat {
    TTextEncoding encoding = TTextEncoding::Cp949; // how the bytes are decoded for display
    bool utf8Bom = false;                          // saved with a UTF-8 byte-order mark (UTF-8 only)
    // The bytes were made from characters (Rich Text Format, UTF-16) rather than read as they
    // are: a plain-text file of them is written in code page 949.
    bool fromCharacters = false;
    bool operator==(const TTextFormat&) const = default;
};

// What a plain-text file is written in. By the save rule: bytes read as they are stay so (a
// UTF-8 mark they came with written again), text made from characters goes into code page
// 949, each character it lacks as a look-alike or "?". Or UTF-8, with a mark.
enum class TFileEncoding { BySaveRule, Utf8 };

struct TTextDocument {
    std::string text; // without any byte-order mark
    TTextFormat format;
};

// A file named "*.rtf" (any letter case) is read as Rich Text Format, falling back to plain
// text when it is none; any other file is plain text. Throws TDocumentError("Cannot open file
// <path>") when the file cannot be opened and TDocumentError("Failed to Load Stream") when
// reading it fails; its Reason() says why.
TTextDocument LoadDocument(const TFilePath& path);

// Whether the name ends in ".rtf", in any letter case: such a file is Rich Text Format.
bool IsRichTextPath(const TFilePath& path);

// The name that a document converted from the file named fileName is given: "[변환] " (in
// UTF-8) followed by that name as it is.
std::string ConvertedFileName(std::string_view fileName);

// A plain-text file read in blocks, as LoadDocument would take it, told from its first
// bytes (whole: all of it): the format, and the size of the mark in front of the text.
// Nothing when LoadDocument would decode it (UTF-16) instead of adopting its bytes: such a
// file is read whole.
struct TPlainTextStart {
    TTextFormat format;
    std::size_t markSize = 0;
    // Whether LoadDocument takes the whole file so too, whatever follows: first bytes with
    // little beyond ASCII may not tell (ASCII followed by code page 949 reads as ASCII).
    bool settled = true;
};
std::optional<TPlainTextStart> PlainTextStartOf(std::string_view firstBytes, bool whole = true);

// "*.rtf" gets a Rich Text Format document holding the text, any other name a plain-text file
// of it (TPlainTextFile). Gives the number of characters that code page 949 lacked and that were
// written as look-alikes or "?"; 0 for a Rich Text Format document, which holds them all.
// Written through TSafeFileWriter: the target is created or replaced only by the complete
// file. Throws TDocumentError("Cannot save file <path>") on failure, leaving the target as
// it was; with TExistingTarget::Refuse, a target that exists fails with Code() EEXIST.
std::size_t SaveDocument(const TFilePath& path, std::string_view text, TTextFormat format, TExistingTarget existing,
    TFileEncoding encoding = TFileEncoding::BySaveRule);

} // namespace kelvo::documents
