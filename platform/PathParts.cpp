#include "PathParts.h"

namespace kelvo::documents {

namespace {

template <class Path>
Path FileNameOf(const Path& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

template <class Path>
Path FolderOf(const Path& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {};
    return path.left(slash == 0 ? 1 : slash);
}

} // namespace

QString FileNamePart(const QString& path) { return FileNameOf(path); }
QByteArray FileNamePart(const QByteArray& path) { return FileNameOf(path); }
QString FolderPart(const QString& path) { return FolderOf(path); }
QByteArray FolderPart(const QByteArray& path) { return FolderOf(path); }

} // namespace kelvo::documents
