#pragma once
// TSafeFileWriter: writes a file so that its target holds either what it held before or the
// whole new content, never a part, and never reports a failure as success.
//
// Use:
//     TSafeFileWriter out(path, TExistingTarget::Refuse); // or Replace; may throw
//     out.Write(bytes);                                  // any number of times
//     out.Commit();                                      // the target appears or is replaced
// Every call throws TDocumentError on failure (Code() says why; EEXIST when Refuse finds the
// target there, at the start or when it appeared meanwhile). A writer destroyed without a
// successful Commit, a failed Write or Commit included, removes what it wrote and leaves the
// target as it was. Each Write goes straight to the file (no buffer here), so write in
// chunks of some size; the disk starts on them as they come, so that Commit waits less.
//
// How, on POSIX systems: the bytes go to a temporary file in the target's folder, an unnamed one where the file
// system has them (O_TMPFILE), else a short name (".kelvo-XXXXXX", so that any target name
// up to the file system's limit can be replaced), removed also when SIGINT, SIGTERM or SIGHUP
// ends the program, and locked while it is written, so that a later process's first save
// into the folder removes it when the program was killed. Commit flushes it to the disk, gives it the
// replaced file's owner, group, extended attributes (POSIX ACLs among them) and mode, puts it
// in place by one rename (one that refuses an existing target under Refuse; where there is
// none, over a placeholder created exclusively) and flushes the folder. Other hard links of a
// replaced file keep the old content. A symbolic link as target is followed under Replace:
// the file it names is replaced, the link stays. A name that FAT or exFAT refuses is refused
// saying which character. Should flushing the folder fail after the rename, the new content
// is in place but Commit still throws TFolderFlushError: the new name may not survive a crash.
// Should the storage fail (a card pulled), Reason() says what the target may now hold.
// How on Windows: see windows/SafeFileWriter.cpp.

#include "DocumentError.h"
#include "FilePath.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace kelvo::platform {

enum class TExistingTarget { Refuse, Replace };

// Commit's failure after the rename: the file is whole under its name, but the folder could
// not be flushed.
class TFolderFlushError : public TDocumentError {
public:
    using TDocumentError::TDocumentError;
};

// When Commit flushes the folder that the file is put in: at once, or, for many saves into
// a few folders, once for all of them by FlushFolder.
enum class TFolderFlush { Now, Later };

// Unnamed is tried first and falls back to Named where the file system has no unnamed
// temporaries; Named alone is for covering that case on a file system that has them.
enum class TTemporaryKind { Unnamed, Named };

class TSafeFileWriter {
public:
    TSafeFileWriter(const TFilePath& target, TExistingTarget existing, TTemporaryKind kind = TTemporaryKind::Unnamed);
    ~TSafeFileWriter();
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    void Write(std::string_view bytes);
    // Makes what was written durable, so that Commit only puts it in place; many writers
    // flushed from several threads share the disk's flushes. Commit does it when it was not
    // done.
    void Flush();
    void Commit(TFolderFlush folder = TFolderFlush::Now);
    // The folder the file goes into (a symbolic link as target followed), for FlushFolder.
    TFilePath Folder() const;

private:
    class Implementation; // the system's
    std::unique_ptr<Implementation> FImplementation;
};

// What a writer keeps open until it is done: its folder and its file.
constexpr std::size_t WriterOpenFiles = 2;

// How many files the process may have open at once, up to wanted: its limit is raised as far
// as the system lets it where it is lower.
std::size_t OpenFilesAllowed(std::size_t wanted);

// What Commit(TFolderFlush::Later) left to do: the folder's entries flushed to the disk.
// Throws TFolderFlushError: the files put in place may not survive a crash.
void FlushFolder(const TFilePath& folder);

} // namespace kelvo::platform
