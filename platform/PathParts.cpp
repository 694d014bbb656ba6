#include "PathParts.h"

namespace kelvo::platform {

namespace {

bool IsSeparator(char c, TPathStyle style)
{
    return c == '/' || (style == TPathStyle::Windows && (c == '\\' || c == ':'));
}

std::size_t LastSeparator(std::string_view path, TPathStyle style)
{
    for (std::size_t i = path.size(); i-- > 0;) {
        if (IsSeparator(path[i], style))
            return i;
    }
    return std::string_view::npos;
}

// The root folder ("/", "\") and, on Windows, a drive ("C:", "C:\") and the leading "\\" of a
// network name keep the separator: without it they would name another folder or none.
bool EndsRoot(std::string_view path, std::size_t separator, TPathStyle style)
{
    if (separator == 0)
        return true;
    return style == TPathStyle::Windows && (path[separator] == ':' || IsSeparator(path[separator - 1], style));
}

} // namespace

std::string_view FileNamePart(std::string_view path, TPathStyle style)
{
    const std::size_t separator = LastSeparator(path, style);
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string_view FolderPart(std::string_view path, TPathStyle style)
{
    const std::size_t separator = LastSeparator(path, style);
    if (separator == std::string_view::npos)
        return {};
    return path.substr(0, EndsRoot(path, separator, style) ? separator + 1 : separator);
}

} // namespace kelvo::platform
