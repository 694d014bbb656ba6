#pragma once
// The rule for file names of FAT, exFAT and NTFS (cards, e-book readers, MTP storage), which
// refuse some characters that POSIX file systems take and drop a trailing dot or space,
// some drivers without a word. A save says which character is refused, rather than the
// system's "Invalid argument", and never lets a name be changed into another.

#include <string>
#include <string_view>

namespace kelvo::platform {

// What in name those file systems refuse: "the character ':'", "a dot at its end"; empty
// when nothing. A byte sequence that is not UTF-8 is taken as it is, byte by byte.
std::string WindowsNameFault(std::string_view name);

// The reason for a message when the file system refused name with the errno value code:
// what is wrong with it, as far as that can be told; empty when code is no refusal of a name.
std::string RefusedNameReason(std::string_view name, int code);

} // namespace kelvo::platform
