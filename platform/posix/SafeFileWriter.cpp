#include "SafeFileWriter.h"

#include "FileAttributes.h"
#include "LockedTemporary.h"
#include "NameRules.h"
#include "PathParts.h"
#include "TemporaryCleanup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kelvo::platform {

class TSafeFileWriter::Implementation {
public:
    Implementation(const TFilePath& target, TExistingTarget existing, TTemporaryKind kind);
    ~Implementation();

    void Write(std::string_view bytes);
    void Flush();
    void Commit(TFolderFlush folder);
    TFilePath Folder() const { return TFilePath(FFolder); }

private:
    [[noreturn]] void Fail(int code);
    [[noreturn]] void Fail(int code, const std::string& reason);
    [[noreturn]] void Fail(const char* reason);
    // The name refused by the file system, or the storage gone while the name was put in place.
    [[noreturn]] void FailToPlace(int code);
    std::string WhatTargetHolds(int code) const;
    void ResolveTarget();
    void RequireWritable();
    bool OpenUnnamed();
    void OpenNamed();
    void RequireNameTaken();
    void NoteNewFileMode();
    void StartWriteback();
    // Creates something under a fresh temporary name: create(name) gives 0 or an errno value.
    template <class Create>
    void NameTemporary(Create create);
    bool HasTemporaryName() const { return FTemporaryName[0] != '\0'; }
    void TakeOverAttributes();
    void Publish();
    void RenameNamed();
    // The temporary no longer goes by its name: renamed into place, or removed.
    void ForgetTemporaryName() noexcept;
    void Discard() noexcept;

    TFilePath FReported; // the target as given, for messages
    std::string FFolder; // the folder the file is written in, after a link is followed
    std::string FName;   // the file's name in it
    TExistingTarget FExisting;
    int FFolderFd = -1;
    int FFd = -1;
    char FTemporaryName[TemporaryNameSize] = {}; // empty while the temporary has no name
    int FTemporarySlot = -1;                     // its registration for removal on a signal
    mode_t FNewFileMode = 0;                     // what a file created here gets, umask and default ACL applied
    off_t FWritten = 0;                          // bytes written to the temporary
    off_t FWritebackStart = 0;                   // the disk has been set to work on the bytes before
    bool FRenameUnsure = false;                  // the storage failed while the rename was under way
    TFolderKey FFolderKey;                       // for the cleaning of abandoned temporaries
    bool FFlushed = false;                       // since the last Write
};

namespace {

// Decided by the permission bits as well, since the super-user may write anywhere: a
// read-only file or folder stays unwritten for everyone.
bool HasWriteBits(mode_t mode)
{
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// A link to the file open as fd under name in the folder; 0 or the errno value.
int LinkOpenFile(int fd, int folderFd, const char* name)
{
    char procPath[40];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, procPath, folderFd, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT) // without /proc, the way that needs privileges is left
        return errno;
    return linkat(fd, "", folderFd, name, AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// Where neither a rename that refuses nor a hard link is there (FAT and exFAT through FUSE,
// MTP): the name is taken by creating it exclusively, and the rename replaces only that
// placeholder. A program that writes to the name in between without creating it exclusively
// itself writes into the placeholder, and loses what it wrote.
int RenameOverPlaceholder(int folderFd, const char* from, const char* to)
{
    const int placeholder = openat(folderFd, to, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0);
    if (placeholder < 0)
        return errno;
    const int error = renameat(folderFd, from, folderFd, to) == 0 ? 0 : errno;
    struct stat ours {
    }, named{};
    if (error && fstat(placeholder, &ours) == 0 && fstatat(folderFd, to, &named, AT_SYMLINK_NOFOLLOW) == 0
        && ours.st_dev == named.st_dev && ours.st_ino == named.st_ino)
        unlinkat(folderFd, to, 0);
    close(placeholder);
    return error;
}

// A rename that fails with EEXIST when the new name exists; 0 or the errno value.
int RenameWithoutReplacing(int folderFd, const char* from, const char* to)
{
    if (renameat2(folderFd, from, folderFd, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without it: a hard link refuses an existing name as well.
    if (linkat(folderFd, from, folderFd, to, 0) == 0) {
        unlinkat(folderFd, from, 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    return RenameOverPlaceholder(folderFd, from, to);
}

// The errno value of a failed write. fusefat answers a write to a full card with EPERM.
int WriteError(int fd, int code)
{
    struct statvfs room {};
    return code == EPERM && fstatvfs(fd, &room) == 0 && room.f_bavail == 0 ? ENOSPC : code;
}

// A device that fails, or storage that is no longer there (a card pulled, a FUSE or MTP
// driver that ended).
bool IsStorageGone(int code)
{
    return code == EIO || code == ENOTCONN || code == ECONNABORTED || code == ENODEV || code == ENXIO;
}

} // namespace

TSafeFileWriter::TSafeFileWriter(const TFilePath& target, TExistingTarget existing, TTemporaryKind kind)
    : FImplementation(std::make_unique<Implementation>(target, existing, kind))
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

void TSafeFileWriter::Commit(TFolderFlush folder)
{
    FImplementation->Commit(folder);
}

TFilePath TSafeFileWriter::Folder() const
{
    return FImplementation->Folder();
}

TSafeFileWriter::Implementation::Implementation(const TFilePath& target, TExistingTarget existing, TTemporaryKind kind)
    : FReported(target), FExisting(existing)
{
    ResolveTarget();
    FFolderFd = open(FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FFolderFd < 0)
        Fail(errno);
    RequireWritable();
    FFolderKey = RemoveAbandonedTemporaries(FFolderFd, FFolder);
    if (kind == TTemporaryKind::Named || !OpenUnnamed())
        OpenNamed();
}

TSafeFileWriter::Implementation::~Implementation()
{
    Discard();
}

void TSafeFileWriter::Implementation::Write(std::string_view bytes)
{
    FFlushed = false;
    if (FFd < 0)
        Fail(EBADF); // after a failure or the commit
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(FFd, next, std::min<std::size_t>(left, 1 << 30));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail(written < 0 ? WriteError(FFd, errno) : EIO);
        next += written;
        left -= written;
    }
    FWritten += off_t(bytes.size());
    StartWriteback();
}

// The disk is set to work on what has been written, a megabyte or more at a time, while more
// is being written: the flush of the commit then has little left to wait for. Only a failure
// that the flush would meet as well ends the save here; a file system that cannot start
// early (or a passing lack of memory for it) leaves it all to the flush.
void TSafeFileWriter::Implementation::StartWriteback()
{
    constexpr off_t step = off_t{1} << 20;
    if (FWritten - FWritebackStart < step)
        return;
    if (sync_file_range(FFd, FWritebackStart, FWritten - FWritebackStart, SYNC_FILE_RANGE_WRITE) != 0
        && (errno == EIO || errno == ENOSPC))
        Fail(errno);
    FWritebackStart = FWritten;
}

void TSafeFileWriter::Implementation::Flush()
{
    if (FFd < 0)
        Fail(EBADF);
    TakeOverAttributes();
    if (fsync(FFd) != 0)
        Fail(errno);
    FFlushed = true;
}

void TSafeFileWriter::Implementation::Commit(TFolderFlush folder)
{
    if (!FFlushed)
        Flush();
    Publish();
    // The new name is on the disk only once the folder is.
    if (folder == TFolderFlush::Now && fsync(FFolderFd) != 0 && errno != EINVAL) {
        const int code = errno;
        Discard();
        throw TFolderFlushError("Cannot save file " + FReported.ForMessages(), code);
    }
    Discard();
}

void TSafeFileWriter::Implementation::Fail(int code)
{
    Fail(code, std::generic_category().message(code) + WhatTargetHolds(code));
}

void TSafeFileWriter::Implementation::Fail(int code, const std::string& reason)
{
    // Storage that went away may have kept a temporary this writer never heard of (created as
    // the card was pulled); the folder, once back, perhaps under the same device number, is
    // cleaned again at the next save into it.
    if (IsStorageGone(code))
        ForgetCleaned(FFolderKey);
    Discard();
    throw TDocumentError("Cannot save file " + FReported.ForMessages(), code, reason);
}

// Said where the storage failed (a card pulled, a device gone bad), when the user cannot
// tell by the failure what the target now holds.
std::string TSafeFileWriter::Implementation::WhatTargetHolds(int code) const
{
    if (!IsStorageGone(code))
        return {};
    return FRenameUnsure ? "; the file may hold the old content or the whole new one"
                         : "; the file is as it was before the save";
}

void TSafeFileWriter::Implementation::FailToPlace(int code)
{
    const std::string refused = RefusedNameReason(FName, code);
    if (!refused.empty())
        Fail(code, refused);
    FRenameUnsure = IsStorageGone(code);
    Fail(code);
}

void TSafeFileWriter::Implementation::Fail(const char* reason)
{
    Discard();
    throw TDocumentError("Cannot save file " + FReported.ForMessages(), reason);
}

void TSafeFileWriter::Implementation::ResolveTarget()
{
    std::string path = FReported.Bytes();
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (FExisting == TExistingTarget::Refuse)
            Fail(EEXIST);
        if (char* resolved = realpath(path.c_str(), nullptr)) {
            path = resolved;
            std::free(resolved);
        } // a dangling link stays itself, and is refused as no regular file
    }
    const std::string_view folder = FolderPart(path);
    FFolder = folder.empty() ? std::string(".") : std::string(folder);
    FName = FileNamePart(path);
    if (FName.empty() || FName == "." || FName == "..")
        Fail(path.empty() ? ENOENT : EISDIR);
}

// Refuses before anything is created, saying why.
void TSafeFileWriter::Implementation::RequireWritable()
{
    struct stat folder {};
    if (fstat(FFolderFd, &folder) != 0)
        Fail(errno);
    if (!HasWriteBits(folder.st_mode))
        Fail(EACCES);
    if (faccessat(FFolderFd, ".", W_OK, 0) != 0)
        Fail(errno);
    struct stat old {};
    if (fstatat(FFolderFd, FName.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            Fail(errno);
        return;
    }
    if (FExisting == TExistingTarget::Refuse)
        Fail(EEXIST);
    if (S_ISDIR(old.st_mode))
        Fail(EISDIR);
    if (!S_ISREG(old.st_mode))
        Fail("not a regular file");
    if (!HasWriteBits(old.st_mode))
        Fail(EACCES);
    if (faccessat(FFolderFd, FName.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0)
        Fail(errno);
}

bool TSafeFileWriter::Implementation::OpenUnnamed()
{
    FFd = openat(FFolderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (FFd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return false; // no unnamed temporaries here
        Fail(errno);
    }
    LockTemporary(FFd); // for the name it gets when it replaces
    NoteNewFileMode();
    return true;
}

void TSafeFileWriter::Implementation::OpenNamed()
{
    NameTemporary([this](const char* name) {
        FFd = CreateLockedTemporary(FFolderFd, name, O_WRONLY | O_CLOEXEC);
        return FFd >= 0 ? 0 : -FFd;
    });
    RequireNameTaken();
    NoteNewFileMode();
    // Readable by others only once it is complete; it is still empty.
    fchmod(FFd, S_IRUSR | S_IWUSR);
}

// A file system with the names of Windows (FAT, exFAT, NTFS) refuses some characters, and
// some of its drivers drop a dot or a space at the end of a name, saying nothing. Such a name
// is refused before anything is written where the folder's file system refuses what no name
// of that rule can have: a ':' after the temporary's name. Only a file system without
// unnamed temporaries can be one of them.
void TSafeFileWriter::Implementation::RequireNameTaken()
{
    const std::string fault = WindowsNameFault(FName);
    if (fault.empty())
        return;
    char tried[TemporaryNameSize + 1];
    std::snprintf(tried, sizeof tried, "%s:", FTemporaryName);
    const THeldSignals held;
    if (renameat(FFolderFd, FTemporaryName, FFolderFd, tried) != 0) {
        if (errno != EINVAL && errno != EPERM && errno != ENOENT && errno != EILSEQ)
            Fail(errno);
        Fail(EINVAL, "the file system does not accept a name with " + fault);
    }
    if (renameat(FFolderFd, tried, FFolderFd, FTemporaryName) != 0) {
        const int error = errno;
        unlinkat(FFolderFd, tried, 0);
        Fail(error);
    }
}

void TSafeFileWriter::Implementation::NoteNewFileMode()
{
    struct stat created {};
    if (fstat(FFd, &created) != 0)
        Fail(errno);
    FNewFileMode = created.st_mode & 07777;
}

void TSafeFileWriter::Implementation::TakeOverAttributes()
{
    struct stat old {};
    const bool replacing = FExisting == TExistingTarget::Replace
        && fstatat(FFolderFd, FName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    if (replacing) {
        if (const int error = CopyAttributes((FFolder + '/' + FName).c_str(), old, FFd))
            Fail(error);
    } else if (const int error = SetMode(FFd, FNewFileMode)) {
        Fail(error);
    }
}

void TSafeFileWriter::Implementation::Publish()
{
    if (!HasTemporaryName() && FExisting == TExistingTarget::Refuse) {
        if (const int error = LinkOpenFile(FFd, FFolderFd, FName.c_str()))
            FailToPlace(error);
        return;
    }
    if (!HasTemporaryName()) // a link cannot replace: the rename below does
        NameTemporary([this](const char* name) { return LinkOpenFile(FFd, FFolderFd, name); });
    RenameNamed();
}

template <class Create>
void TSafeFileWriter::Implementation::NameTemporary(Create create)
{
    const THeldSignals held;
    for (int attempt = 0; attempt < 100; ++attempt) {
        MakeTemporaryName(FTemporaryName);
        const int error = create(FTemporaryName);
        if (!error) {
            FTemporarySlot = RegisterTemporary(FFolderFd, FTemporaryName);
            return;
        }
        FTemporaryName[0] = '\0';
        if (error != EEXIST)
            Fail(error);
    }
    Fail(EEXIST);
}

void TSafeFileWriter::Implementation::RenameNamed()
{
    const THeldSignals held;
    const int error = FExisting == TExistingTarget::Replace
        ? (renameat(FFolderFd, FTemporaryName, FFolderFd, FName.c_str()) == 0 ? 0 : errno)
        : RenameWithoutReplacing(FFolderFd, FTemporaryName, FName.c_str());
    if (error)
        FailToPlace(error);
    ForgetTemporaryName();
}

void TSafeFileWriter::Implementation::ForgetTemporaryName() noexcept
{
    ForgetTemporary(FTemporarySlot);
    FTemporarySlot = -1;
    FTemporaryName[0] = '\0';
}

void TSafeFileWriter::Implementation::Discard() noexcept
{
    if (HasTemporaryName()) {
        const THeldSignals held;
        if (unlinkat(FFolderFd, FTemporaryName, 0) != 0 && errno != ENOENT)
            ForgetCleaned(FFolderKey);
        ForgetTemporaryName();
    }
    if (FFd >= 0)
        close(FFd);
    if (FFolderFd >= 0)
        close(FFolderFd);
    FFd = FFolderFd = -1;
}

void FlushFolder(const TFilePath& folder)
{
    // A folder that cannot be flushed (EINVAL) is on a file system that has nothing to flush.
    const int fd = open(folder.CString(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int code = fd < 0 ? errno : fsync(fd) != 0 && errno != EINVAL ? errno : 0;
    if (fd >= 0)
        close(fd);
    if (code != 0)
        throw TFolderFlushError("Cannot flush folder " + folder.ForMessages(), code);
}

std::size_t OpenFilesAllowed(std::size_t wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? rlim_t(wanted) : std::min(limit.rlim_max, rlim_t(wanted));
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? wanted : std::min(wanted, std::size_t(limit.rlim_cur));
}

} // namespace kelvo::platform
