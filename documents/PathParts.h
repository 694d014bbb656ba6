#pragma once
// The file name part and the folder part of a path; '/' is the separator, as in Qt's paths.

#include <QString>

namespace kelvo::documents {

// What follows the last separator; the whole path when it has none.
QString FileNamePart(const QString& path);

// What precedes the last separator; a file in the root folder keeps the root ("/").
// Empty when the path has no separator.
QString FolderPart(const QString& path);

} // namespace kelvo::documents
