/*
 * Reads files and standard input through Windows handles. OpenForReading checks what the path
 * names before it gives a TInputFile that owns the handle, while StandardInput wraps a handle that
 * is not owned. Size and position exist for disk files only; pipes and consoles give no value.
 */
#include "DocumentError.h"
#include "FileReading.h"
#include "SystemText.h"

#include <algorithm>

namespace kelvo::platform {

namespace {

// The handle is kept as an integer and turned back into a HANDLE for each system call.
HANDLE HandleOf(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

TInputFile TInputFile::StandardInput()
{
    return TInputFile(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE)), false, "standard input");
}

void TInputFile::Close() noexcept
{
    // Standard input is not owned and stays open. Clearing FOwned makes a second Close harmless.
    if (FOwned)
        CloseHandle(HandleOf(FHandle));
    FOwned = false;
}

std::size_t TInputFile::Read(char* into, std::size_t size)
{
    std::size_t filled = 0;
    // A pipe may deliver less than asked, so reading goes on until the buffer is full or the input
    // ends. A result smaller than size therefore means the end.
    while (filled < size) {
        DWORD got = 0;
        // ReadFile takes a 32-bit count, so at most 1 GiB is asked for at once.
        const DWORD asked = DWORD(std::min<std::size_t>(size - filled, 1 << 30));
        if (!ReadFile(HandleOf(FHandle), into + filled, asked, &got, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
                break; // the writing end was closed: the input's end
            ThrowWindowsError("Cannot read " + FName, error);
        }
        if (got == 0)
            break;
        filled += got;
    }
    return filled;
}

std::optional<std::uint64_t> TInputFile::SizeLeft() const
{
    LARGE_INTEGER size{}, position{};
    // Moving by zero from the current place changes nothing and reports the position.
    if (GetFileType(HandleOf(FHandle)) != FILE_TYPE_DISK || !GetFileSizeEx(HandleOf(FHandle), &size)
        || !SetFilePointerEx(HandleOf(FHandle), LARGE_INTEGER{}, &position, FILE_CURRENT))
        return std::nullopt;
    // The position may lie past the end, as when the file has been shortened: size 10 at position
    // 15 gives 0, not a huge unsigned number.
    return std::uint64_t(std::max<LONGLONG>(size.QuadPart - position.QuadPart, 0));
}

std::optional<std::uint64_t> TInputFile::Position() const
{
    LARGE_INTEGER position{};
    if (GetFileType(HandleOf(FHandle)) != FILE_TYPE_DISK
        || !SetFilePointerEx(HandleOf(FHandle), LARGE_INTEGER{}, &position, FILE_CURRENT))
        return std::nullopt;
    return std::uint64_t(position.QuadPart);
}

void TInputFile::Seek(std::uint64_t position)
{
    LARGE_INTEGER to{};
    to.QuadPart = LONGLONG(position);
    if (!SetFilePointerEx(HandleOf(FHandle), to, nullptr, FILE_BEGIN))
        ThrowWindowsError("Cannot read " + FName, GetLastError());
}

// Binary by nature: no text mode of the C library is in the way. Other programs may go on
// reading, writing, renaming and removing the file.
TInputFile OpenForReading(const TFilePath& path, TOpenable openable)
{
    const std::string cannotOpen = "Cannot open file " + path.ForMessages();
    const std::wstring name = SystemPath(path.Bytes());
    // Asked before opening, because CreateFileW without FILE_FLAG_BACKUP_SEMANTICS refuses a
    // folder with a plain access error, which would not tell the user why.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw TDocumentError(cannotOpen, EISDIR, SystemMessage(ErrorIsFolder));
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        ThrowWindowsError(cannotOpen, GetLastError());
    const DWORD type = GetFileType(file);
    const bool stream = type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
    if (!(type == FILE_TYPE_DISK || (openable == TOpenable::AlsoStreams && stream))) {
        // No TInputFile owns the handle yet, so it must be closed here before the throw.
        CloseHandle(file);
        throw TDocumentError(cannotOpen, "not a regular file");
    }
    return TInputFile(reinterpret_cast<std::intptr_t>(file), true, path.ForMessages());
}

} // namespace kelvo::platform
