#include "TemporaryFile.h"

#include <windows.h>

#include <string>

namespace kelvo::platform {

// In the user's folder for temporary files, not the C library's (the drive's root, where a
// user may not make files). "D": deleted when the last handle to it is closed.
std::FILE* OpenTemporaryFile()
{
    std::wstring folder(MAX_PATH + 1, L'\0');
    const DWORD length = GetTempPathW(DWORD(folder.size()), folder.data());
    if (length == 0 || length > folder.size())
        return nullptr;
    folder.resize(length);
    std::wstring name(MAX_PATH + 1, L'\0');
    if (GetTempFileNameW(folder.c_str(), L"kel", 0, name.data()) == 0)
        return nullptr;
    name.resize(name.find(L'\0'));
    std::FILE* file = _wfopen(name.c_str(), L"w+bD");
    if (!file)
        DeleteFileW(name.c_str());
    return file;
}

} // namespace kelvo::platform
