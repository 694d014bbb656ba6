#pragma once
// The program's command line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::platform {

// The arguments after the program's name. POSIX systems: argv's bytes as they are. Windows:
// taken from the system's UTF-16 command line and given as UTF-8, so that no character is
// lost to the ANSI code page (argv is ignored).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The characters an argument stands for. POSIX systems: its bytes in the locale's encoding
// (LC_CTYPE, once setlocale(LC_CTYPE, "") has taken it from the environment; the C locale's
// ASCII taken as UTF-8, which leaves no other text). Windows: UTF-8, as ProgramArguments gives
// them. Nothing when the bytes are no text in that encoding.
std::optional<std::u16string> ArgumentText(std::string_view argument);

} // namespace kelvo::platform
