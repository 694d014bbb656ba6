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
std::optional<std::string> EncodedExactly(std::u16string_view text, documents::TextEncoding encoding)
{
    if (IsAscii(text))
        return std::string(text.begin(), text.end());
    return documents::EncodeExactly(text, encoding);
}

std::string_view EncodingName(documents::TextEncoding encoding)
{
    return encoding == documents::TextEncoding::Cp949 ? "code page 949" : "UTF-8";
}

} // namespace

TSkipPrefixes::TSkipPrefixes(const std::vector<ByteString>& arguments)
{
    for (const ByteString& given : arguments)
        m_entries.push_back({given, platform::ArgumentText(given), {}});
}

std::vector<ByteString> TSkipPrefixes::For(documents::TextEncoding encoding, const TWarn& warn)
{
    Report(encoding, warn);
    return Strings(encoding);
}

std::vector<ByteString> TSkipPrefixes::Strings(documents::TextEncoding encoding) const
{
    std::vector<ByteString> strings;
    strings.reserve(m_entries.size());
    for (const TEntry& entry : m_entries)
        strings.push_back(entry.text ? EncodedExactly(*entry.text, encoding).value_or(std::string()) : entry.given);
    return strings;
}

void TSkipPrefixes::Report(documents::TextEncoding encoding, const TWarn& warn)
{
    for (TEntry& entry : m_entries) {
        if (!entry.text || EncodedExactly(*entry.text, encoding)
            || std::find(entry.reportedFor.begin(), entry.reportedFor.end(), encoding) != entry.reportedFor.end())
            continue;
        entry.reportedFor.push_back(encoding);
        warn("warning: start string " + QuotedText(entry.given) + " cannot be written in "
            + std::string(EncodingName(encoding)) + ", so it starts no line of such an input");
    }
}

} // namespace kelvo::cli
