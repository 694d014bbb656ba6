#include "SafeFileWriter.h"

#include "PathParts.h"
#include "SystemText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

namespace kelvo::platform {

// How, on Windows: the bytes go to a hidden temporary file in the target's folder, which the
// system removes when its handle closes, so also when the program ends in any way before the
// commit. Commit flushes it to the disk, makes it an ordinary file that stays, and puts it in
// place: by ReplaceFileW over an existing target, which keeps the target's ACLs, attributes
// and named streams, else by a move that does not replace, written through to the disk.
// Windows has no unnamed files, so the temporary kind makes no difference here. A temporary
// left over all the same (its program ended in the moment between the two) is removed by the
// next save into its folder.
class SafeFileWriter::Implementation {
public:
    Implementation(const FilePath& target, ExistingTarget existing);
    ~Implementation();

    void Write(std::string_view bytes);
    void Flush();
    void Commit();
    FilePath Folder() const { return FilePath(Utf8FromWide(m_folder)); }

private:
    [[noreturn]] void Fail(DWORD error);
    // A refusal of this writer's own, said as the system would say error.
    [[noreturn]] void Refuse(int code, DWORD error);
    void ResolveTarget();
    void RequireWritable();
    void RemoveStrayTemporaries() noexcept;
    void OpenTemporary();
    bool SetRemovedOnClose(bool removed);
    void Publish();
    void Discard() noexcept;

    FilePath m_reported; // the target as given, for messages
    ExistingTarget m_existing;
    std::wstring m_target;
    std::wstring m_folder;    // with a separator at its end, or empty for the current folder
    std::wstring m_temporary; // empty while there is none
    HANDLE m_file = INVALID_HANDLE_VALUE;
    bool m_replacing = false; // the target exists and is replaced
};

namespace {

constexpr std::size_t temporaryNameLength = 15; // ".kelvo-" and eight hexadecimal digits

std::wstring MakeTemporaryName()
{
    thread_local std::mt19937 random{std::random_device{}()};
    wchar_t name[temporaryNameLength + 1];
    std::swprintf(name, std::size(name), L".kelvo-%08x", unsigned(random()));
    return name;
}

bool EndsInSeparator(std::string_view folder)
{
    return !folder.empty() && (folder.back() == '\\' || folder.back() == '/' || folder.back() == ':');
}

} // namespace

SafeFileWriter::SafeFileWriter(const FilePath& target, ExistingTarget existing, TemporaryKind)
    : m_implementation(std::make_unique<Implementation>(target, existing))
{
}

SafeFileWriter::~SafeFileWriter() = default;

void SafeFileWriter::Write(std::string_view bytes)
{
    m_implementation->Write(bytes);
}

void SafeFileWriter::Flush()
{
    m_implementation->Flush();
}

// The move into place is written through; there is no folder to flush apart.
void SafeFileWriter::Commit(FolderFlush)
{
    m_implementation->Commit();
}

FilePath SafeFileWriter::Folder() const
{
    return m_implementation->Folder();
}

void FlushFolder(const FilePath&)
{
}

SafeFileWriter::Implementation::Implementation(const FilePath& target, ExistingTarget existing)
    : m_reported(target), m_existing(existing)
{
    ResolveTarget();
    RequireWritable();
    RemoveStrayTemporaries();
    OpenTemporary();
}

SafeFileWriter::Implementation::~Implementation()
{
    Discard();
}

void SafeFileWriter::Implementation::Write(std::string_view bytes)
{
    if (m_file == INVALID_HANDLE_VALUE)
        Fail(ERROR_INVALID_HANDLE); // after a failure or the commit
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(m_file, bytes.data(), DWORD(std::min<std::size_t>(bytes.size(), 1 << 30)), &written, nullptr))
            Fail(GetLastError());
        bytes.remove_prefix(written);
    }
}

void SafeFileWriter::Implementation::Flush()
{
    if (m_file == INVALID_HANDLE_VALUE)
        Fail(ERROR_INVALID_HANDLE);
    if (!FlushFileBuffers(m_file))
        Fail(GetLastError());
}

void SafeFileWriter::Implementation::Commit()
{
    Flush(); // again when Flush was called: little is left to write then
    // No longer hidden, and kept when the handle closes. Should the program end between this
    // and the move, the temporary stays: a moment, against the whole writing.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(m_file, FileBasicInfo, &basic, sizeof basic) || !SetRemovedOnClose(false))
        Fail(GetLastError());
    // ReplaceFileW opens the replacement without sharing: this handle must be closed first.
    CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
    Publish();
}

void SafeFileWriter::Implementation::Fail(DWORD error)
{
    Discard();
    ThrowWindowsError("Cannot save file " + m_reported.ForMessages(), error);
}

void SafeFileWriter::Implementation::Refuse(int code, DWORD error)
{
    Discard();
    throw DocumentError("Cannot save file " + m_reported.ForMessages(), code, SystemMessage(error));
}

void SafeFileWriter::Implementation::ResolveTarget()
{
    const std::string& path = m_reported.Bytes();
    const std::string_view name = FileNamePart(path, PathStyle::Windows);
    if (name.empty() || name == "." || name == "..") {
        if (path.empty())
            Refuse(ENOENT, ERROR_PATH_NOT_FOUND);
        Refuse(EISDIR, errorIsFolder);
    }
    const std::string_view folder = FolderPart(path, PathStyle::Windows);
    m_target = SystemPath(path);
    m_folder = SystemPath(folder);
    if (!folder.empty() && !EndsInSeparator(folder))
        m_folder += L'\\';
}

// Refuses before anything is created, saying why.
void SafeFileWriter::Implementation::RequireWritable()
{
    const DWORD attributes = GetFileAttributesW(m_target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            Fail(error); // a missing folder among them
        return;
    }
    if (m_existing == ExistingTarget::Refuse)
        Refuse(EEXIST, ERROR_FILE_EXISTS);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        Refuse(EISDIR, errorIsFolder);
    if (attributes & FILE_ATTRIBUTE_READONLY)
        Refuse(EACCES, ERROR_ACCESS_DENIED);
    // Opened for writing as another program would be: one that holds it without letting
    // others write (an editor's lock) or a file this user may not write refuses here.
    const HANDLE target = CreateFileW(m_target.c_str(), GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE)
        Fail(GetLastError());
    const bool regular = GetFileType(target) == FILE_TYPE_DISK;
    CloseHandle(target);
    if (!regular) {
        Discard();
        throw DocumentError("Cannot save file " + m_reported.ForMessages(), "not a regular file");
    }
    m_replacing = true;
}

// A temporary of a save in progress is open without letting others remove it, and one that is
// being put in place is seconds old at most: what is neither is left over, and removed.
void SafeFileWriter::Implementation::RemoveStrayTemporaries() noexcept
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((m_folder + L".kelvo-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) {
        return ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart;
    };
    constexpr unsigned long long minute = 60ull * 10'000'000; // in the 100 ns ticks of FILETIME
    do {
        const std::wstring_view name = found.cFileName;
        const bool ours = name.size() == temporaryNameLength
            && name.find_first_not_of(L"0123456789abcdef", 7) == name.npos
            && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        if (ours && ticks(found.ftLastWriteTime) + minute < ticks(now))
            DeleteFileW((m_folder + std::wstring(name)).c_str()); // refused while it is open
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void SafeFileWriter::Implementation::OpenTemporary()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring temporary = m_folder + MakeTemporaryName();
        m_file = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr);
        if (m_file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS)
                continue;
            Fail(error);
        }
        m_temporary = temporary;
        if (!SetRemovedOnClose(true))
            Fail(GetLastError());
        return;
    }
    Fail(ERROR_FILE_EXISTS);
}

bool SafeFileWriter::Implementation::SetRemovedOnClose(bool removed)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = removed;
    return SetFileInformationByHandle(m_file, FileDispositionInfo, &disposition, sizeof disposition);
}

void SafeFileWriter::Implementation::Publish()
{
    const bool moved = m_replacing && m_existing == ExistingTarget::Replace
        ? ReplaceFileW(
            m_target.c_str(), m_temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
        : MoveFileExW(m_temporary.c_str(), m_target.c_str(),
            MOVEFILE_WRITE_THROUGH | (m_existing == ExistingTarget::Replace ? MOVEFILE_REPLACE_EXISTING : 0));
    if (!moved)
        Fail(GetLastError());
    m_temporary.clear();
}

void SafeFileWriter::Implementation::Discard() noexcept
{
    if (m_file != INVALID_HANDLE_VALUE) {
        SetRemovedOnClose(true); // as it was until the commit
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    } else if (!m_temporary.empty()) {
        DeleteFileW(m_temporary.c_str());
    }
    m_temporary.clear();
}

} // namespace kelvo::platform
