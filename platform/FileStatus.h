#pragma once
// What a name stands for, asked of the system without opening it.

#include "FilePath.h"

#include <cstdint>
#include <optional>

namespace kelvo::platform {

enum class TFileKind {
    Missing,      // nothing by that name
    Regular,      // a file, or a symbolic link to one
    Folder,       // or a link to one
    Stream,       // a pipe, a device or a socket, or a link to one
    DanglingLink, // a symbolic link to nothing
    Unknown,      // the system could not tell (no permission to look, say)
};

// A symbolic link is followed.
TFileKind KindOf(const TFilePath& path);

// The size of a regular file (a link followed); nothing for anything else.
std::optional<std::uint64_t> SizeOf(const TFilePath& path);

} // namespace kelvo::platform
