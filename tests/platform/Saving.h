#pragma once
// What the save tests share: a save in one go, and the kinds of temporary each is tried with.

#include "SafeFileWriter.h"

#include <string>
#include <string_view>
#include <vector>

using Entries = std::vector<std::string>;

inline constexpr kelvo::platform::TTemporaryKind kinds[]
    = {kelvo::platform::TTemporaryKind::Unnamed, kelvo::platform::TTemporaryKind::Named};

inline std::string NameOf(kelvo::platform::TTemporaryKind kind)
{
    return kind == kelvo::platform::TTemporaryKind::Unnamed ? "unnamed temporary" : "named temporary";
}

inline void SaveThrough(kelvo::platform::TTemporaryKind kind, const std::string& target,
    kelvo::platform::TExistingTarget existing, std::string_view bytes)
{
    kelvo::platform::TSafeFileWriter file(kelvo::platform::TFilePath(target), existing, kind);
    file.Write(bytes);
    file.Commit();
}
