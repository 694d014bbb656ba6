#pragma once
// The named temporaries of saves: ".kelvo-" and eight hexadecimal digits in the target's
// folder. Each is locked (flock) on its own descriptor for as long as its save goes on; the
// system drops the lock when the process ends in any way, SIGKILL and a crash included, so
// a temporary whose lock is free has been abandoned and is removed by the next save there.

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace kelvo::platform {

constexpr std::size_t TemporaryNameSize = 32;

// A fresh name, its digits random.
void MakeTemporaryName(char (&name)[TemporaryNameSize]);
// Whether name is one of ours; a ':' after the digits is the name of one being used to try
// which names the folder's file system takes.
bool IsTemporaryName(std::string_view name);

// Creates the file name in the folder exclusively and locks it; gives the descriptor or
// -errno. -EEXIST also when a cleaning save got hold of it first, so that the caller tries
// another name.
int CreateLockedTemporary(int folderFd, const char* name, int flags);
// Locks an open file (an unnamed temporary, before it gets a name), where the file system
// has locks.
void LockTemporary(int fd);

// A folder as the cleaning below remembers it.
struct TFolderKey {
    dev_t device = 0;
    ino_t inode = 0;
    std::string path; // inode numbers come again: of a removed folder, of a card's root
    auto operator<=>(const TFolderKey&) const = default;
};

// Removes the temporaries in the folder whose lock is free, once for each folder in the
// process: a batch of thousands of saves into one folder would read through the folder at
// every one of them. Failures are left alone: what cannot be removed now is tried again by
// the next process that saves there. Gives the folder's key for ForgetCleaned.
TFolderKey RemoveAbandonedTemporaries(int folderFd, const std::string& path);
// A temporary of this process could not be removed from the folder (its storage went away):
// the next save there looks again.
void ForgetCleaned(const TFolderKey& folder);

} // namespace kelvo::platform
