#pragma once
// What a replacement file takes over from the file it replaces.

#include <sys/stat.h>

namespace kelvo::platform {

// Gives the file open as fd what the file at path, whose status is old, has: owner and group
// (as far as this process may set them), extended attributes, POSIX ACLs among them (as far
// as the file system and the process allow), then the mode, since a change of owner clears
// the set-user-ID bit. Returns 0, or the errno value of a failure that is not a refusal:
// running out of room, say.
int CopyAttributes(const char* path, const struct stat& old, int fd);

// Sets a file's mode where the file system keeps modes; 0 or the errno value.
int SetMode(int fd, mode_t mode);

} // namespace kelvo::platform
