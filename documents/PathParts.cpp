/*
 * Cuts a path at its last '/'; without one, lastIndexOf gives -1, so the name starts at 0.
 */
#include "PathParts.h"

namespace kelvo::documents {

QString FileNamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString FolderPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace kelvo::documents
