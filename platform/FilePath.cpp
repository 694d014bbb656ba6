#include "FilePath.h"

#include "PathParts.h"
#include "Utf8.h"

namespace kelvo::platform {

std::string FilePath::ForMessages() const
{
    return ValidUtf8(m_bytes);
}

FilePath FilePath::FileName() const
{
    return FilePath(std::string(FileNamePart(m_bytes)));
}

FilePath FilePath::Folder() const
{
    return FilePath(std::string(FolderPart(m_bytes)));
}

} // namespace kelvo::platform
