/*
 * Turns the given start strings into the bytes to look for in an input of a given encoding. The
 * constructor decodes each argument once; Strings encodes the results anew for each call, and
 * Report warns of those that cannot be encoded. Strings changes nothing, while Report writes to
 * reportedFor without a lock, so calls to Report must not overlap.
 */
#include "SkipPrefixes.h"

#include "ProgramArguments.h"
#include "Quoting.h"
#include "TextEncoding.h"

#include <algorithm>

namespace kelvo::cli {

namespace {

bool IsAscii(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// Both encodings hold ASCII as its own bytes, so its strings need no encoder.
std::optional<std::string> EncodedExactly(std::u16string_view text, documents::TTextEncoding encoding)
{
    if (IsAscii(text))
        return std::string(text.begin(), text.end());
    return documents::EncodeExactly(text, encoding);
}

std::string_view EncodingName(documents::TTextEncoding encoding)
{
    return encoding == documents::TTextEncoding::Cp949 ? "code page 949" : "UTF-8";
}

} // namespace

TSkipPrefixes::TSkipPrefixes(const std::vector<TByteString>& arguments)
{
    // An argument that does not decode keeps an empty text, which later sends its given bytes
    // through unchanged.
    for (const TByteString& given : arguments)
        FEntries.push_back({given, platform::ArgumentText(given), {}});
}

std::vector<TByteString> TSkipPrefixes::For(documents::TTextEncoding encoding, const TWarn& warn)
{
    Report(encoding, warn);
    return Strings(encoding);
}

std::vector<TByteString> TSkipPrefixes::Strings(documents::TTextEncoding encoding) const
{
    std::vector<TByteString> strings;
    strings.reserve(FEntries.size());
    // Each argument yields one string, in order, even when it cannot be encoded and becomes empty.
    for (const TEntry& entry : FEntries)
        strings.push_back(entry.text ? EncodedExactly(*entry.text, encoding).value_or(std::string()) : entry.given);
    return strings;
}

void TSkipPrefixes::Report(documents::TTextEncoding encoding, const TWarn& warn)
{
    for (TEntry& entry : FEntries) {
        // Raw bytes need no encoding, so they are never reported.
        if (!entry.text || EncodedExactly(*entry.text, encoding)
            || std::find(entry.reportedFor.begin(), entry.reportedFor.end(), encoding) != entry.reportedFor.end())
            continue;
        // Remembered per string and encoding: ten inputs in code page 949 bring one warning for a
        // string it cannot hold, and a UTF-8 input is judged separately.
        entry.reportedFor.push_back(encoding);
        warn("warning: start string " + QuotedText(entry.given) + " cannot be written in "
            + std::string(EncodingName(encoding)) + ", so it starts no line of such an input");
    }
}

} // namespace kelvo::cli
