#pragma once
// What a name stands for, asked of the system without opening it.

#include "FilePath.h"

#include <compare>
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

// What every name of one file shares (links, hard links, other spellings of its path): equal
// identities are one file.
struct TFileIdentity {
    std::uint64_t device = 0; // the file system (on Windows the volume's serial number)
    std::uint64_t file = 0;   // the file's number on it
    auto operator<=>(const TFileIdentity&) const = default;
};

// Of what path names, a link followed; nothing when nothing is there or the system cannot tell.
std::optional<TFileIdentity> IdentityOf(const TFilePath& path);

} // namespace kelvo::platform
