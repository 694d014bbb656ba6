#include "FilePath.h"

#include "PathParts.h"

#include <QFile>

namespace kelvo::documents {

FilePath FilePath::FromQString(const QString& path)
{
    return FilePath(QFile::encodeName(path));
}

QString FilePath::ToQString() const
{
    return QFile::decodeName(m_bytes);
}

FilePath FilePath::FileName() const
{
    return FilePath(FileNamePart(m_bytes));
}

FilePath FilePath::Folder() const
{
    return FilePath(FolderPart(m_bytes));
}

} // namespace kelvo::documents
