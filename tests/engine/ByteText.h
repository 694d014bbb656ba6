#pragma once
// Conversions between the engine's byte strings and Qt's, so that QCOMPARE can show the
// bytes of a failing case.

#include "TextPrimitives.h"

#include <QByteArray>
#include <QByteArrayList>

namespace kelvo::test {

inline QByteArray Bytes(std::string_view s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string_view View(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline QByteArrayList Bytes(const reference::LineList& lines)
{
    QByteArrayList list;
    for (const ByteString& line : lines)
        list.append(Bytes(line));
    return list;
}

inline reference::LineList Lines(const QByteArrayList& list)
{
    reference::LineList lines;
    for (const QByteArray& line : list)
        lines.emplace_back(View(line));
    return lines;
}

// The text LinesToText would give: every line followed by CR LF.
inline QByteArray CrLfText(const QByteArrayList& lines)
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace kelvo::test
