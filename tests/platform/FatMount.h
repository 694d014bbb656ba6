#pragma once
// A FAT32 or exFAT image mounted through FUSE (fusefat, exfat-fuse), as e-book readers' cards
// and desktop MTP mounts appear: no unnamed temporaries, no hard links, no rename that
// refuses an existing name. The image is made afresh for each mount and removed with it.
// Mounting needs the super-user, /dev/fuse, the tools of scripts/install-deps and, for exFAT,
// a loop device; a test's loop over the kinds goes on with SKIP_UNMOUNTED to the next kind,
// saying why, where one cannot be mounted.
// The driver runs as this program's child, so that the card can be "pulled" at a chosen
// moment: from then on every call on the mount fails, as on storage that is gone.

#include <doctest/doctest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

enum class FatKind { Fat32, ExFat };

// The least image that mkfs.fat formats as FAT32 (65,525 clusters of a sector): the one to
// fill up, which fusefat does at only some tens of megabytes a second.
constexpr int leastFat32Megabytes = 33;

class FatMount {
public:
    explicit FatMount(FatKind kind, int megabytes = 48);
    ~FatMount();
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;

    bool IsMounted() const { return m_driver > 0; }
    const std::string& WhyNotMounted() const { return m_why; }
    const char* KindName() const { return m_kind == FatKind::Fat32 ? "FAT32" : "exFAT"; }
    const std::string& Root() const { return m_root; }
    std::string Path(std::string_view name) const { return m_root + '/' + std::string(name); }

    // Ends the driver at once (SIGKILL): the mount answers every call with an error.
    void Pull();
    // Unmounts (after Pull too) and mounts the image again: what reached the image is seen.
    void Remount();
    // Fills the file system up with the file "fill", then frees about `kilobytes` again.
    void LeaveFree(std::size_t kilobytes) const;

private:
    void Mount();
    void Unmount();

    FatKind m_kind;
    std::string m_dir; // holds the image and the mount point
    std::string m_image;
    std::string m_root;  // the mount point
    std::string m_loop;  // exFAT's loop device over the image
    pid_t m_driver = -1; // the FUSE driver, while mounted
    std::string m_why;
};

// Every name in a folder, hidden ones included, so that a stray temporary shows.
std::vector<std::string> Entries(const std::string& folder);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);
bool Exists(const std::string& path);

// In a loop: goes on with the next round, saying why, when the mount is not there.
#define SKIP_UNMOUNTED(mount)                                                                                          \
    if (!(mount).IsMounted()) {                                                                                        \
        std::printf("skipped on %s: %s\n", (mount).KindName(), (mount).WhyNotMounted().c_str());                       \
        continue;                                                                                                      \
    }
