/*
 * Derives display text and path parts from the stored bytes, copying each part so that it outlives
 * this path.
 */
#include "FilePath.h"

#include "PathParts.h"
#include "Utf8.h"

namespace kelvo::platform {

std::string TFilePath::ForMessages() const
{
    return ValidUtf8(FBytes);
}

TFilePath TFilePath::FileName() const
{
    return TFilePath(std::string(FileNamePart(FBytes)));
}

TFilePath TFilePath::Folder() const
{
    return TFilePath(std::string(FolderPart(FBytes)));
}

} // namespace kelvo::platform
