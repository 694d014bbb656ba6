#pragma once
// A small file system of its own (tmpfs) that can be filled up to a chosen number of free
// pages, to see what saving does when the disk is full. Mounting needs the super-user; a
// test starts with REQUIRE_SMALL_DISK to be skipped, with the reason, where it cannot mount.

#include "TestFolder.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk {
public:
    SmallDisk()
    {
        if (mount("kelvo-test", m_folder.root().c_str(), "tmpfs", 0, "size=512k,mode=0755") == 0)
            m_mounted = true;
        else
            m_why = std::string("cannot mount a small tmpfs to fill up (") + std::strerror(errno) + ")";
    }
    ~SmallDisk()
    {
        if (m_mounted)
            umount2(m_folder.root().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool IsMounted() const { return m_mounted; }
    const std::string& WhyNotMounted() const { return m_why; }
    const TestFolder& folder() const { return m_folder; }

    static long PageSize() { return sysconf(_SC_PAGESIZE); }

    // Fills the disk with the file "fill", then gives back exactly `pages` pages.
    void LeaveFree(int pages) const
    {
        const int fd = ::open(m_folder.path("fill").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        REQUIRE_MESSAGE(fd >= 0, "cannot create the fill file");
        const std::string page(std::size_t(PageSize()), 'f');
        long long size = 0;
        ssize_t written = 0;
        while ((written = ::write(fd, page.data(), page.size())) > 0)
            size += written;
        const long long pagesUsed = (size + PageSize() - 1) / PageSize();
        REQUIRE_MESSAGE((ftruncate(fd, off_t((pagesUsed - pages) * PageSize())) == 0 && ::close(fd) == 0),
            "cannot shrink the fill file");
    }

private:
    TestFolder m_folder;
    bool m_mounted = false;
    std::string m_why;
};

// Ends the current test, saying why, when the disk is not there: doctest has no skip from
// inside a test, so the reason is printed as a message and the test passes.
#define REQUIRE_SMALL_DISK(disk)                                                                                       \
    do {                                                                                                               \
        if (!(disk).IsMounted()) {                                                                                     \
            MESSAGE("skipped: " << (disk).WhyNotMounted());                                                            \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)
