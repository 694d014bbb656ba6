#pragma once
// The program's command line.

#include <string>
#include <vector>

namespace kelvo::platform {

// The arguments after the program's name. POSIX systems: argv's bytes as they are. Windows:
// taken from the system's UTF-16 command line and given as UTF-8, so that no character is
// lost to the ANSI code page (argv is ignored).
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace kelvo::platform
