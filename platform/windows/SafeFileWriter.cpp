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
class TSafeFileWriter::Implementation {
public:
    Implementation(const TFilePath& target, TExistingTarget existing);
    ~Implementation();

    void Write(std::string_view bytes);
    void Flush();
    void Commit();
    TFilePath Folder() const { return TFilePath(Utf8FromWide(FFolder)); }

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

    TFilePath FReported; // the target as given, for messages
    TExistingTarget FExisting;
    std::wstring FTarget;
    std::wstring FFolder;    // with a separator at its end
    std::wstring FTemporary; // empty while there is none
    HANDLE FFile = INVALID_HANDLE_VALUE;
    bool FReplacing = false; // the target exists and is replaced
};

namespace {

constexpr std::size_t TemporaryNameLength = 15; // ".kelvo-" and eight hexadecimal digits

std::wstring MakeTemporaryName()
{
    thread_local std::mt19937 random{std::random_device{}()};
    wchar_t name[TemporaryNameLength + 1];
    std::swprintf(name, std::size(name), L".kelvo-%08x", unsigned(random()));
    return name;
}

bool EndsInSeparator(std::string_view folder)
{
    return !folder.empty() && (folder.back() == '\\' || folder.back() == '/' || folder.back() == ':');
}

} // namespace

TSafeFileWriter::TSafeFileWriter(const TFilePath& target, TExistingTarget existing, TTemporaryKind)
    : FImplementation(std::make_unique<Implementation>(target, existing))
{
}

TSafeFileWriter::~TSafeFileWriter() = default;

void TSafeFileWriter::Write(std::string_view bytes)
{
    FImplementation->Write(bytes);
}

void TSafeFileWriter::Flush()
{
    FImplementation->Flush();
}

// The move into place is written through; there is no folder to flush apart.
void TSafeFileWriter::Commit(TFolderFlush)
{
    FImplementation->Commit();
}

TFilePath TSafeFileWriter::Folder() const
{
    return FImplementation->Folder();
}

void FlushFolder(const TFilePath&)
{
}

// Handles have no limit that a batch comes near.
std::size_t OpenFilesAllowed(std::size_t wanted)
{
    return wanted;
}

TSafeFileWriter::Implementation::Implementation(const TFilePath& target, TExistingTarget existing)
    : FReported(target), FExisting(existing)
{
    ResolveTarget();
    RequireWritable();
    RemoveStrayTemporaries();
    OpenTemporary();
}

TSafeFileWriter::Implementation::~Implementation()
{
    Discard();
}

void TSafeFileWriter::Implementation::Write(std::string_view bytes)
{
    if (FFile == INVALID_HANDLE_VALUE)
        Fail(ERROR_INVALID_HANDLE); // after a failure or the commit
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(FFile, bytes.data(), DWORD(std::min<std::size_t>(bytes.size(), 1 << 30)), &written, nullptr))
            Fail(GetLastError());
        bytes.remove_prefix(written);
    }
}

void TSafeFileWriter::Implementation::Flush()
{
    if (FFile == INVALID_HANDLE_VALUE)
        Fail(ERROR_INVALID_HANDLE);
    if (!FlushFileBuffers(FFile))
        Fail(GetLastError());
}

void TSafeFileWriter::Implementation::Commit()
{
    Flush(); // again when Flush was called: little is left to write then
    // No longer hidden, and kept when the handle closes. Should the program end between this
    // and the move, the temporary stays: a moment, against the whole writing.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(FFile, FileBasicInfo, &basic, sizeof basic) || !SetRemovedOnClose(false))
        Fail(GetLastError());
    // ReplaceFileW opens the replacement without sharing: this handle must be closed first.
    CloseHandle(FFile);
    FFile = INVALID_HANDLE_VALUE;
    Publish();
}

void TSafeFileWriter::Implementation::Fail(DWORD error)
{
    Discard();
    ThrowWindowsError("Cannot save file " + FReported.ForMessages(), error);
}

void TSafeFileWriter::Implementation::Refuse(int code, DWORD error)
{
    Discard();
    throw TDocumentError("Cannot save file " + FReported.ForMessages(), code, SystemMessage(error));
}

void TSafeFileWriter::Implementation::ResolveTarget()
{
    const std::string& path = FReported.Bytes();
    const std::string_view name = FileNamePart(path, TPathStyle::Windows);
    if (name.empty() || name == "." || name == "..") {
        if (path.empty())
            Refuse(ENOENT, ERROR_PATH_NOT_FOUND);
        Refuse(EISDIR, ErrorIsFolder);
    }
    // A bare name is in the current folder, named ".\" for the temporary, the stray ones and
    // the replace alike: ReplaceFileW puts a file of its own in the folder that the target's path
    // names, and a bare name names none (Wine's then fails with ERROR_DIRECTORY).
    const std::string_view given = FolderPart(path, TPathStyle::Windows);
    const std::string_view folder = given.empty() ? std::string_view(".\\") : given;
    FFolder = SystemPath(folder);
    if (!EndsInSeparator(folder))
        FFolder += L'\\';
    FTarget = given.empty() ? FFolder + SystemPath(path) : SystemPath(path);
}

// Refuses before anything is created, saying why.
void TSafeFileWriter::Implementation::RequireWritable()
{
    const DWORD attributes = GetFileAttributesW(FTarget.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            Fail(error); // a missing folder among them
        return;
    }
    if (FExisting == TExistingTarget::Refuse)
        Refuse(EEXIST, ERROR_FILE_EXISTS);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        Refuse(EISDIR, ErrorIsFolder);
    if (attributes & FILE_ATTRIBUTE_READONLY)
        Refuse(EACCES, ERROR_ACCESS_DENIED);
    // Opened for writing as another program would be: one that holds it without letting
    // others write (an editor's lock) or a file this user may not write refuses here.
    const HANDLE target = CreateFileW(FTarget.c_str(), GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE)
        Fail(GetLastError());
    const bool regular = GetFileType(target) == FILE_TYPE_DISK;
    CloseHandle(target);
    if (!regular) {
        Discard();
        throw TDocumentError("Cannot save file " + FReported.ForMessages(), "not a regular file");
    }
    FReplacing = true;
}

// A temporary of a save in progress is open without letting others remove it, and one that is
// being put in place is seconds old at most: what is neither is left over, and removed.
void TSafeFileWriter::Implementation::RemoveStrayTemporaries() noexcept
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((FFolder + L".kelvo-*").c_str(), &found);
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
        const bool ours = name.size() == TemporaryNameLength
            && name.find_first_not_of(L"0123456789abcdef", 7) == name.npos
            && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        if (ours && ticks(found.ftLastWriteTime) + minute < ticks(now))
            DeleteFileW((FFolder + std::wstring(name)).c_str()); // refused while it is open
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void TSafeFileWriter::Implementation::OpenTemporary()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring temporary = FFolder + MakeTemporaryName();
        FFile = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr);
        if (FFile == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS)
                continue;
            Fail(error);
        }
        FTemporary = temporary;
        if (!SetRemovedOnClose(true))
            Fail(GetLastError());
        return;
    }
    Fail(ERROR_FILE_EXISTS);
}

bool TSafeFileWriter::Implementation::SetRemovedOnClose(bool removed)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = removed;
    return SetFileInformationByHandle(FFile, FileDispositionInfo, &disposition, sizeof disposition);
}

void TSafeFileWriter::Implementation::Publish()
{
    const bool moved = FReplacing && FExisting == TExistingTarget::Replace
        ? ReplaceFileW(FTarget.c_str(), FTemporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
        : MoveFileExW(FTemporary.c_str(), FTarget.c_str(),
            MOVEFILE_WRITE_THROUGH | (FExisting == TExistingTarget::Replace ? MOVEFILE_REPLACE_EXISTING : 0));
    if (!moved)
        Fail(GetLastError());
    FTemporary.clear();
}

void TSafeFileWriter::Implementation::Discard() noexcept
{
    if (FFile != INVALID_HANDLE_VALUE) {
        SetRemovedOnClose(true); // as it was until the commit
        CloseHandle(FFile);
        FFile = INVALID_HANDLE_VALUE;
    } else if (!FTemporary.empty()) {
        DeleteFileW(FTemporary.c_str());
    }
    FTemporary.clear();
}

} // namespace kelvo::platform
