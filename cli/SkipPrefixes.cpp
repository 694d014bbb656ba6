#include "SkipPrefixes.h"

#include "Quoting.h"
#include "TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

#include <langinfo.h>

namespace kelvo::cli {

namespace {

// The text the bytes stand for in the named encoding; none when they are no text there.
std::optional<QString> TextOf(const ByteString& bytes, const QByteArray& encodingName)
{
    QStringDecoder decoder(encodingName.constData(), QStringConverter::Flag::Stateless);
    QStringEncoder encoder(encodingName.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid() || !encoder.isValid())
        return std::nullopt;
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    // Decoded and encoded back to the same bytes, so no byte was replaced or held back.
    const QByteArray again = encoder.encode(text);
    if (decoder.hasError() || encoder.hasError() || again != QByteArrayView(bytes.data(), qsizetype(bytes.size())))
        return std::nullopt;
    return text;
}

bool IsAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Both encodings hold ASCII as its own bytes, so its strings need no encoder (whose tables
// take longer to set up than a conversion of megabytes).
std::optional<std::string> EncodedExactly(const QString& text, documents::TextEncoding encoding)
{
    if (IsAscii(text))
        return text.toLatin1().toStdString();
    return documents::EncodeExactly({reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())}, encoding);
}

std::string_view EncodingName(documents::TextEncoding encoding)
{
    return encoding == documents::TextEncoding::Cp949 ? "code page 949" : "UTF-8";
}

} // namespace

QByteArray LocaleEncodingName()
{
    const QByteArray codeset = nl_langinfo(CODESET);
    if (codeset.isEmpty() || codeset == "ANSI_X3.4-1968")
        return "UTF-8";
    return codeset;
}

TSkipPrefixes::TSkipPrefixes(const std::vector<ByteString>& arguments)
{
    const QByteArray locale = LocaleEncodingName();
    for (const ByteString& given : arguments)
        m_entries.push_back({given, TextOf(given, locale), {}});
}

std::vector<ByteString> TSkipPrefixes::For(documents::TextEncoding encoding, const TWarn& warn)
{
    std::vector<ByteString> strings;
    strings.reserve(m_entries.size());
    for (TEntry& entry : m_entries) {
        if (!entry.text) {
            strings.push_back(entry.given);
            continue;
        }
        const std::optional<std::string> bytes = EncodedExactly(*entry.text, encoding);
        strings.push_back(bytes.value_or(std::string()));
        if (!bytes && std::find(entry.reportedFor.begin(), entry.reportedFor.end(), encoding) == entry.reportedFor.end()) {
            entry.reportedFor.push_back(encoding);
            warn("warning: start string " + QuotedText(entry.given) + " cannot be written in " + std::string(EncodingName(encoding))
                 + ", so it starts no line of such an input");
        }
    }
    return strings;
}

} // namespace kelvo::cli
