/*
 * Takes the arguments from the process's wide command line and not from argv, so that characters
 * outside the current code page survive, and turns a single argument into UTF-16.
 */
#include "ProgramArguments.h"

#include "SystemText.h"
#include "Utf8.h"

#include <shellapi.h>

namespace kelvo::platform {

std::vector<std::string> ProgramArguments(int, char**)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> utf8;
    // Starts at 1 to leave out the program's name.
    for (int i = 1; arguments && i < count; ++i)
        utf8.push_back(Utf8FromWide(arguments[i]));
    LocalFree(arguments);
    return utf8;
}

std::optional<std::u16string> ArgumentText(std::string_view argument)
{
    if (ValidUtf8(argument) != argument)
        return std::nullopt;
    return Utf16FromUtf8(argument);
}

} // namespace kelvo::platform
