/*
 * Tells what a path names, how large it is and which file it is, by asking the system through a
 * handle opened without read or write access. A failure is returned as Unknown or as no value, not
 * thrown. The size is given for regular files only, since SizeOf asks KindOf first.
 */
#include "FileStatus.h"

#include "SystemText.h"

namespace kelvo::platform {

TFileKind KindOf(const TFilePath& path)
{
    const std::wstring name = WideFromUtf8(path.Bytes());
    // Opened for no access at all, a link is followed and the kind of what it names is asked.
    const HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            return TFileKind::Unknown;
        // This call does not follow links. A reparse point found here therefore means that the
        // name exists and only what it leads to is missing.
        const DWORD attributes = GetFileAttributesW(name.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            ? TFileKind::DanglingLink
            : TFileKind::Missing;
    }
    const DWORD type = GetFileType(file);
    BY_HANDLE_FILE_INFORMATION information{};
    // Asked while the handle is open; only the results are looked at after it is closed.
    const bool known = type == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (type != FILE_TYPE_DISK)
        return TFileKind::Stream;
    if (!known)
        return TFileKind::Unknown;
    return information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? TFileKind::Folder : TFileKind::Regular;
}

std::optional<std::uint64_t> SizeOf(const TFilePath& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (KindOf(path) != TFileKind::Regular
        || !GetFileAttributesExW(WideFromUtf8(path.Bytes()).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301.
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<TFileIdentity> IdentityOf(const TFilePath& path)
{
    const HANDLE file
        = CreateFileW(WideFromUtf8(path.Bytes()).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // FILE_FLAG_BACKUP_SEMANTICS above lets folders be opened too, so they also have an identity.
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    // A file index is unique only within its volume, so the serial number is needed beside it.
    return TFileIdentity{information.dwVolumeSerialNumber,
        (std::uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

} // namespace kelvo::platform
