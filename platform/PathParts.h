#pragma once
// The file name part and the folder part of a path; '/' is the separator. The same rule for
// a path as Qt holds it and for a path as bytes (FilePath.h).

#include <QByteArray>
#include <QString>

namespace kelvo::documents {

// What follows the last separator; the whole path when it has none.
QString FileNamePart(const QString& path);
QByteArray FileNamePart(const QByteArray& path);

// What precedes the last separator; a file in the root folder keeps the root ("/").
// Empty when the path has no separator.
QString FolderPart(const QString& path);
QByteArray FolderPart(const QByteArray& path);

} // namespace kelvo::documents
