#pragma once
// The file name part and the folder part of a path, by the rules of the system the path is
// for. POSIX: '/' is the separator. Windows: '\', '/' and ':' are; a separator that ends a
// root stays with the folder ("C:\", "C:", "\\server\share\" down to "\\"). Separators are
// found byte by byte, which UTF-8 and code page 949 allow: no byte of a multi-byte character
// is taken for one.

#include <string_view>

namespace kelvo::platform {

enum class TPathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr TPathStyle NativePathStyle = TPathStyle::Windows;
#else
inline constexpr TPathStyle NativePathStyle = TPathStyle::Posix;
#endif

// What follows the last separator; the whole path when it has none.
std::string_view FileNamePart(std::string_view path, TPathStyle style = NativePathStyle);

// What precedes the last separator; a file in the root folder keeps the root ("/", "C:\").
// Empty when the path has no separator.
std::string_view FolderPart(std::string_view path, TPathStyle style = NativePathStyle);

} // namespace kelvo::platform
