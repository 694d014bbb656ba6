#pragma once
// The start strings given with -p: text in the locale's encoding, matched against each input
// in that input's own encoding, as the window does with the lines of its memo.

#include "DocumentFile.h"
#include "ConvertText.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::cli {

// One line for standard error, without the program name.
using TWarn = std::function<void(const std::string&)>;

class TSkipPrefixes {
public:
    // arguments as given. One that is no text in the locale's encoding is taken as the bytes
    // to match, in every input.
    explicit TSkipPrefixes(const std::vector<ByteString>& arguments);

    // The strings in the bytes of an input of this encoding. A string that the encoding
    // cannot hold becomes empty, which never matches, and is reported through warn once in
    // the run for each encoding.
    std::vector<ByteString> For(documents::TextEncoding encoding, const TWarn& warn);

private:
    struct TEntry {
        ByteString given;
        std::optional<QString> text; // none: matched as the bytes given
        std::vector<documents::TextEncoding> reportedFor;
    };
    std::vector<TEntry> m_entries;
};

// The name of the locale's character encoding for Qt's decoders, as set up by
// setlocale(LC_CTYPE, ""); UTF-8 in the C locale, whose ASCII leaves no other text.
QByteArray LocaleEncodingName();

} // namespace kelvo::cli
