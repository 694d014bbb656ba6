#include "ProgramArguments.h"

#include "SystemText.h"

#include <shellapi.h>

namespace kelvo::platform {

std::vector<std::string> ProgramArguments(int, char**)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> utf8;
    for (int i = 1; arguments && i < count; ++i)
        utf8.push_back(Utf8FromWide(arguments[i]));
    LocalFree(arguments);
    return utf8;
}

} // namespace kelvo::platform
