#include "TemporaryFile.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <string>

namespace kelvo::platform {

namespace {

// The user's folder for temporary files, not the C library's (the drive's root, where a user
// may not make files); empty when the system names none.
std::wstring TemporaryFolder()
{
    std::wstring folder(MAX_PATH + 1, L'\0');
    const DWORD length = GetTempPathW(DWORD(folder.size()), folder.data());
    if (length == 0 || length > folder.size())
        return {};
    folder.resize(length);
    return folder;
}

// A name no other spool of this process or of another running one has: the process's id and
// a count.
std::wstring UniqueName(const std::wstring& folder)
{
    static std::atomic<unsigned> count{0};
    return folder + L"kelvo-spool-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count)
        + L".tmp";
}

// Made and opened in one call, deleted by the system when the handle is closed, also when the
// process is ended; no one else may open it meanwhile.
HANDLE CreateSpoolFile(const std::wstring& folder)
{
    for (int tries = 0; tries < 100; ++tries) {
        const HANDLE handle = CreateFileW(UniqueName(folder).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
            CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return handle;
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

std::FILE* OpenTemporaryFile()
{
    const std::wstring folder = TemporaryFolder();
    if (folder.empty())
        return nullptr;
    const HANDLE handle = CreateSpoolFile(folder);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "w+b");
    if (!file)
        _close(fd); // closes the handle too
    return file;
}

} // namespace kelvo::platform
