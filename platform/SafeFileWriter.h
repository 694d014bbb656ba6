#pragma once
// SafeFileWriter: writes a file so that its target holds either what it held before or the
// whole new content, never a part, and never reports a failure as success.
//
// Use:
//     SafeFileWriter out(path, ExistingTarget::Refuse); // or Replace; may throw
//     out.Write(bytes);                                  // any number of times
//     out.Commit();                                      // the target appears or is replaced
// Every call throws DocumentError on failure (Code() says why; EEXIST when Refuse finds the
// target there, at the start or when it appeared meanwhile). A writer destroyed without a
// successful Commit, a failed Write or Commit included, removes what it wrote and leaves the
// target as it was. Each Write goes straight to the file (no buffer here), so write in
// chunks of some size; the disk starts on them as they come, so that Commit waits less.
//
// How: the bytes go to a temporary file in the target's folder, an unnamed one where the file
// system has them (O_TMPFILE), else a short name (".kelvo-XXXXXX", so that any target name
// up to the file system's limit can be replaced), removed also when SIGINT, SIGTERM or SIGHUP
// ends the program. Commit flushes it to the disk, gives it the replaced file's owner, group,
// extended attributes (POSIX ACLs among them) and mode, puts it in place by one rename (one
// that refuses an existing target under Refuse) and flushes the folder. Other hard links of a
// replaced file keep the old content. A symbolic link as target is followed under Replace:
// the file it names is replaced, the link stays. Should flushing the folder fail after the
// rename, the new content is in place but Commit still throws: it may not survive a crash.

#include "DocumentError.h"
#include "FilePath.h"

#include <QByteArrayView>

#include <sys/types.h>

namespace kelvo::documents {

enum class ExistingTarget { Refuse, Replace };

// Unnamed is tried first and falls back to Named where the file system has no unnamed
// temporaries; Named alone is for covering that case on a file system that has them.
enum class TemporaryKind { Unnamed, Named };

class SafeFileWriter {
public:
    SafeFileWriter(const FilePath& target, ExistingTarget existing, TemporaryKind kind = TemporaryKind::Unnamed);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    void Write(QByteArrayView bytes);
    void Commit();

private:
    [[noreturn]] void Fail(int code);
    [[noreturn]] void Fail(const char* reason);
    void ResolveTarget();
    void RequireWritable();
    bool OpenUnnamed();
    void OpenNamed();
    void NoteNewFileMode();
    void StartWriteback();
    // Creates something under a fresh temporary name: create(name) gives 0 or an errno value.
    template <class Create>
    void NameTemporary(Create create);
    bool HasTemporaryName() const { return m_temporaryName[0] != '\0'; }
    void TakeOverAttributes();
    void Publish();
    void RenameNamed();
    // The temporary no longer goes by its name: renamed into place, or removed.
    void ForgetTemporaryName() noexcept;
    void Discard() noexcept;

    FilePath m_reported; // the target as given, for messages
    QByteArray m_folder; // the folder the file is written in, after a link is followed
    QByteArray m_name;   // the file's name in it
    ExistingTarget m_existing;
    int m_folderFd = -1;
    int m_fd = -1;
    char m_temporaryName[32] = {}; // empty while the temporary has no name
    int m_temporarySlot = -1;      // its registration for removal on a signal
    mode_t m_newFileMode = 0;      // what a file created here gets, umask and default ACL applied
    off_t m_written = 0;           // bytes written to the temporary
    off_t m_writebackStart = 0;    // the disk has been set to work on the bytes before
};

} // namespace kelvo::documents
