#pragma once
// The documents' texts at the window's boundary: their bytes decoded straight into a QString,
// and the toolkit's characters encoded, each with one copy at most.

#include "TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <string>
#include <string_view>

namespace kelvo::window {

inline std::string_view BytesView(QByteArrayView bytes)
{
    return {bytes.data(), std::size_t(bytes.size())};
}

inline std::u16string_view CharactersView(QStringView text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

// Bytes that form no character show as U+FFFD.
inline QString DecodeText(QByteArrayView bytes, documents::TTextEncoding encoding)
{
    QString text(bytes.size(), Qt::Uninitialized);
    const std::size_t written
        = documents::DecodeTextInto(BytesView(bytes), encoding, reinterpret_cast<char16_t*>(text.data()));
    text.truncate(qsizetype(written));
    return text;
}

// Characters without a code in code page 949 become '?'.
inline QByteArray EncodeText(QStringView text, documents::TTextEncoding encoding)
{
    return QByteArray::fromStdString(documents::EncodeText(CharactersView(text), encoding));
}

// The bytes in the encoding when they read back as the text; nothing otherwise.
inline std::optional<std::string> EncodeExactly(QStringView text, documents::TTextEncoding encoding)
{
    return documents::EncodeExactly(CharactersView(text), encoding);
}

} // namespace kelvo::window
