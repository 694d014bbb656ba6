#pragma once
// A file's path as the operating system takes it: bytes, passed on exactly, whatever the
// locale, so that names in any encoding (code page 949 from old archives, say) are opened
// and written as they are.

#include <QByteArray>
#include <QString>

namespace kelvo::documents {

class FilePath {
public:
    FilePath() = default;
    explicit FilePath(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    // A path as Qt holds it (a file dialog's choice), in the bytes Qt would open.
    static FilePath FromQString(const QString& path);

    const QByteArray& Bytes() const { return m_bytes; }
    const char* CString() const { return m_bytes.constData(); }
    bool IsEmpty() const { return m_bytes.isEmpty(); }
    // For messages; bytes that form no character show as U+FFFD.
    QString ToQString() const;

    // The parts of PathParts.h.
    FilePath FileName() const;
    FilePath Folder() const;

    bool operator==(const FilePath&) const = default;

private:
    QByteArray m_bytes;
};

} // namespace kelvo::documents
