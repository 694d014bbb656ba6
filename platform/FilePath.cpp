#include "FilePath.h"

#include "PathParts.h"
#include "Utf8.h"

namespace kelvo::platform {

std::string TFilePath::ForMessages() const
{
    return ValidUtf8(m_bytes);
}

TFilePath TFilePath::FileName() const
{
    return TFilePath(std::string(FileNamePart(m_bytes)));
}

TFilePath TFilePath::Folder() const
{
    return TFilePath(std::string(FolderPart(m_bytes)));
}

} // namespace kelvo::platform
