/*
 * Converts text between UTF-8 and the UTF-16 of Windows calls, and turns Windows error codes into
 * errno values and readable messages. Both directions pass through std::u16string, the type the
 * shared UTF-8 functions use; wchar_t has 16 bits on Windows, so units are copied one for one.
 * ThrowWindowsError joins the two error paths, so an exception carries a number to branch on and
 * words to show.
 */
#include "SystemText.h"

#include "DocumentError.h"
#include "Utf8.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace kelvo::platform {

std::wstring WideFromUtf8(std::string_view utf8)
{
    const std::u16string text = Utf16FromUtf8(utf8);
    return std::wstring(text.begin(), text.end());
}

std::wstring SystemPath(std::string_view utf8)
{
    std::wstring path = WideFromUtf8(utf8);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::string Utf8FromWide(std::wstring_view wide)
{
    return Utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

int ErrnoFromWindows(DWORD error)
{
    // Several codes share one errno value: a file held open by another program
    // (ERROR_SHARING_VIOLATION) comes out as EACCES, just like a denied one.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ErrorIsFolder:
        return EISDIR;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    // SystemMessage takes EIO as the sign that a code has no closer match.
    default:
        return EIO;
    }
}

std::string SystemMessage(DWORD error)
{
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the function stores a new buffer's address in text, hence the cast of a
    // pointer to a pointer. IGNORE_INSERTS leaves placeholders such as %1 as they are, since no
    // arguments are passed.
    const DWORD length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0) { // a code the system has no words for
        const int code = ErrnoFromWindows(error);
        // The number is added only for EIO, where the generic words alone would not tell which
        // error it was.
        return std::generic_category().message(code)
            + (code == EIO ? " (Windows error " + std::to_string(error) + ")" : "");
    }
    std::wstring_view message(text, length);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
        message.remove_suffix(1);
    // message views the system's buffer, so it is copied into utf8 before LocalFree.
    std::string utf8 = Utf8FromWide(message);
    LocalFree(text);
    return utf8;
}

void ThrowWindowsError(const std::string& message, DWORD error)
{
    throw TDocumentError(message, ErrnoFromWindows(error), SystemMessage(error));
}

} // namespace kelvo::platform
