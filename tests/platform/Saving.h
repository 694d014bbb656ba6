#pragma once
// What the save tests share: a save in one go, and the kinds of temporary each is tried with.

#include "SafeFileWriter.h"

#include <string>
#include <string_view>
#include <vector>

using Entries = std::vector<std::string>;

inline constexpr kelvo::platform::TemporaryKind kinds[]
    = {kelvo::platform::TemporaryKind::Unnamed, kelvo::platform::TemporaryKind::Named};

inline std::string NameOf(kelvo::platform::TemporaryKind kind)
{
    return kind == kelvo::platform::TemporaryKind::Unnamed ? "unnamed temporary" : "named temporary";
}

inline void SaveThrough(kelvo::platform::TemporaryKind kind, const std::string& target,
    kelvo::platform::ExistingTarget existing, std::string_view bytes)
{
    kelvo::platform::SafeFileWriter file(kelvo::platform::FilePath(target), existing, kind);
    file.Write(bytes);
    file.Commit();
}
