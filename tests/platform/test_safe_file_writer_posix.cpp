// Saving files through TSafeFileWriter on POSIX systems: refusals by permissions, links and
// pipes; failures (a full disk, a failing flush, a size limit, a signal) that leave everything
// as it was; what a replaced or new file keeps; names in any encoding and of any length.

#include "ErrorCode.h"
#include "FileReading.h"
#include "Saving.h"
#include "SmallDisk.h"
#include "TestFolder.h"

#include <doctest/doctest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace kelvo::platform;

namespace {

// A failing flush cannot be had from a real disk on demand: this definition stands in for
// the C library's in the whole test program and fails while syncFailure holds an errno value.
int syncFailure = 0;
// Entries stay in call order and pile up over the whole program, so a test clears the list before
// the save it looks at.
std::vector<bool> syncedFolders; // for each fsync that went through: was it a folder's

} // namespace

// C linkage and the library's signature make calls to fsync in this program land here. The failure
// is tested first, so a refused call leaves no entry in syncedFolders.
extern "C" int fsync(int fd)
{
    if (syncFailure) {
        errno = syncFailure;
        return -1;
    }
    struct stat status {};
    fstat(fd, &status);
    syncedFolders.push_back(S_ISDIR(status.st_mode));
    // Asks the kernel directly, since calling fsync here would call this function again without
    // end.
    return int(syscall(SYS_fsync, fd));
}

namespace {

// Names can still be listed and files opened, so snapshots work, but nothing can be created,
// renamed or removed in such a folder.
constexpr mode_t readAndSearch = 0555;

enum class Obstacle { ReadOnlyFile, ReadOnlyFolder, LinkIntoReadOnlyFolder, PipeTarget };

// Builds the obstacle and returns the path to save to, which is not always a.txt: for
// ReadOnlyFolder it is locked/a.txt, a file that does not exist.
std::string Prepare(const TestFolder& folder, Obstacle obstacle)
{
    const std::string target = folder.path("a.txt");
    switch (obstacle) {
    case Obstacle::ReadOnlyFile:
        folder.write("a.txt", "old");
        // The folder stays writable, so a rename over the file would succeed; the refusal has to
        // come from looking at the file's own permissions.
        chmod(target.c_str(), 0440);
        return target;
    case Obstacle::ReadOnlyFolder:
        folder.makeFolder("locked");
        chmod(folder.path("locked").c_str(), readAndSearch);
        return folder.path("locked/a.txt");
    case Obstacle::LinkIntoReadOnlyFolder:
        folder.makeFolder("locked");
        // The real file must be written before its folder is locked. The link itself lies in a
        // writable folder, so the obstacle shows only once the link is followed.
        REQUIRE(symlink(folder.write("locked/real.txt", "old").c_str(), target.c_str()) == 0);
        chmod(folder.path("locked").c_str(), readAndSearch);
        return target;
    case Obstacle::PipeTarget:
        // A plain open of a pipe for writing waits until a reader comes, and none does here.
        mkfifo(target.c_str(), 0600);
        return target;
    }
    return target;
}

// Files of this process cannot grow beyond the limit while it lasts; writes past it fail
// instead of raising a signal.
class FileSizeLimit {
public:
    // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
    // limit again without privileges.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // Ignored before the limit is set, because the default action of SIGXFSZ ends the process;
        // ignored, the write fails with EFBIG.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor's steps with the limit first, so that no write can meet the small
    // limit while the signal is deadly again.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

std::string Attribute(const std::string& path, const char* name)
{
    std::string value(256, '\0');
    const ssize_t size = getxattr(path.c_str(), name, value.data(), value.size());
    return size < 0 ? std::string("<none>") : value.substr(0, std::size_t(size));
}

// user::rw- user:1234:r-- group::r-- mask::r-- other::---, as Linux stores it.
std::string AccessControlList()
{
    std::string acl;
    // Appends the value's raw bytes, so its type decides the width; hence the explicit casts in
    // the calls.
    const auto add = [&acl](auto value) { acl.append(reinterpret_cast<const char*>(&value), sizeof value); };
    add(std::uint32_t(2));
    // The entries follow the order of the text form above. Only the named user has an id, 1234;
    // the others carry ~0u. With 8 bytes each, the list takes 4 + 5 × 8 = 44 bytes.
    for (const auto& [tag, permissions, id] :
        {std::tuple{0x01, 6, ~0u}, {0x02, 4, 1234u}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}}) {
        add(std::uint16_t(tag));
        add(std::uint16_t(permissions));
        add(std::uint32_t(id));
    }
    return acl;
}

} // namespace

TEST_CASE("a save refused by permissions, a link or a pipe says why and changes nothing")
{
    const struct {
        const char* name;
        Obstacle obstacle;
        const char* reason;
    } cases[] = {
        {"read-only file", Obstacle::ReadOnlyFile, "Permission denied"},
        {"read-only folder", Obstacle::ReadOnlyFolder, "Permission denied"},
        {"link into a read-only folder", Obstacle::LinkIntoReadOnlyFolder, "Permission denied"},
        {"pipe", Obstacle::PipeTarget, "not a regular file"},
    };
    for (const auto& c : cases) {
        INFO(c.name);
        TestFolder folder;
        const std::string target = Prepare(folder, c.obstacle);
        // Taken after Prepare, so the obstacle itself is part of what must stay unchanged.
        const auto before = folder.snapshot();
        try {
            SaveThrough(TTemporaryKind::Unnamed, target, TExistingTarget::Replace, "new");
            FAIL("saving succeeded");
        } catch (const TDocumentError& error) {
            CHECK(std::string(error.what()) == "Cannot save file " + target);
            CHECK(error.Reason() == c.reason);
        }
        CHECK(folder.snapshot() == before);
    }
}

TEST_CASE("a name in any encoding is written under exactly its bytes")
{
    // "[변환] 소설.txt" with the name in code page 949.
    TestFolder folder;
    // The name is not valid UTF-8, so treating it as text on the way would fail or give another
    // name.
    const std::string target = folder.root() + "/[\xba\xaf\xc8\xaf] \xbc\xd2\xbc\xb3.txt";
    SaveThrough(TTemporaryKind::Unnamed, target, TExistingTarget::Refuse, "text");
    TInputFile file = OpenForReading(TFilePath(target));
    CHECK(ReadToEnd(file) == "text");
    CHECK(folder.entries() == Entries{"[\xba\xaf\xc8\xaf] \xbc\xd2\xbc\xb3.txt"});
}

TEST_CASE("a full disk fails the save with ENOSPC and leaves everything as it was")
{
    const long page = SmallDisk::PageSize();
    const struct {
        const char* name;
        // Room and text are both measured in pages. With pages of 4096 bytes, three free ones hold
        // 12,288 bytes: a text of 3 * page fits, and one byte more needs a fourth page.
        int freePages;
        long bytes;
        bool fits;
    } cases[] = {
        {"no room at all", 0, 100, false},
        {"room for part", 2, 5 * page, false},
        {"room for all but the last block", 3, 3 * page + 1, false},
        {"room for exactly all", 3, 3 * page, true},
    };
    for (const bool replacing : {true, false}) {
        for (const auto& c : cases) {
            for (const TTemporaryKind kind : kinds) {
                INFO((replacing ? "replacing, " : "new file, ") << c.name << ", " << NameOf(kind));
                const SmallDisk disk;
                REQUIRE_SMALL_DISK(disk);
                const std::string target = disk.folder().path("t.txt");
                // The old file's 102,400 bytes are written before the free room is set, so they
                // use none of it. A save that emptied the old file first would gain room and
                // succeed where ENOSPC is expected.
                if (replacing)
                    disk.folder().write("t.txt", std::string(100 * 1024, 'o'));
                disk.LeaveFree(c.freePages);
                // Taken after LeaveFree, which may leave a filler file of its own in the folder.
                const auto before = disk.folder().snapshot();

                const std::string text(std::size_t(c.bytes), 'n');
                const auto save = [&] {
                    SaveThrough(kind, target, replacing ? TExistingTarget::Replace : TExistingTarget::Refuse, text);
                };
                if (c.fits) {
                    save();
                    CHECK(TestFolder::read(target) == text);
                } else {
                    CHECK(ErrorCodeOf(save) == ENOSPC);
                    CHECK(disk.folder().snapshot() == before);
                }
            }
        }
    }
}

TEST_CASE("a write failing midway keeps the old file")
{
    TestFolder folder;
    const std::string target = folder.write("a.txt", "old");
    const auto before = folder.snapshot();
    {
        // The text is 1 MiB against a limit of 64 KiB, so the save fails with part of it written.
        // The scope lifts the limit before the folder is compared.
        const FileSizeLimit limit(64 * 1024);
        CHECK_THROWS_AS(
            SaveThrough(TTemporaryKind::Unnamed, target, TExistingTarget::Replace, std::string(1 << 20, 'x')),
            TDocumentError);
    }
    CHECK(folder.snapshot() == before);
}

TEST_CASE("a failing flush fails the save; a working one flushes the file, then its folder")
{
    for (const TTemporaryKind kind : kinds) {
        INFO(NameOf(kind));
        TestFolder folder;
        const std::string target = folder.write("a.txt", "old");
        const auto before = folder.snapshot();

        syncFailure = EIO;
        const int error = ErrorCodeOf([&] { SaveThrough(kind, target, TExistingTarget::Replace, "new"); });
        // Reset at once, before any check, so that the second save and later tests flush for real.
        syncFailure = 0;
        CHECK(error == EIO);
        // The old content must still be there, so the file has to be flushed before it takes the
        // target's name.
        CHECK(folder.snapshot() == before);

        syncedFolders.clear();
        SaveThrough(kind, target, TExistingTarget::Replace, "new");
        // False is the file, true its folder. The content must be on disk before the folder's
        // entry for it is, or a crash could leave the name pointing at incomplete data.
        CHECK(syncedFolders == std::vector<bool>{false, true});
    }
}

TEST_CASE("a replaced file keeps its mode, owner, group, extended attributes and ACL")
{
    for (const TTemporaryKind kind : kinds) {
        INFO(NameOf(kind));
        TestFolder folder;
        const std::string target = folder.write("a.txt", "old");
        const char* path = target.c_str();
        // Set-group-ID with rw-r-----, so that a bit outside the usual nine is tried too.
        REQUIRE(chmod(path, 02640) == 0);
        // Not every file system takes attributes or ACLs, so the results are remembered and only
        // what could be set is checked later.
        const bool hasAttribute = setxattr(path, "user.kelvo", "kept", 4, 0) == 0;
        const std::string acl = AccessControlList();
        const bool hasAcl = setxattr(path, "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
        const bool super = geteuid() == 0;
        // Giving a file to another owner takes the super-user; for others the owner and group stay
        // those of the running user.
        if (super)
            REQUIRE(chown(path, 1234, 5678) == 0);
        // Read only after all the changes, since setting an ACL also rewrites the mode: its user,
        // mask and other entries, 6, 4 and 0, give 0640 again.
        struct stat old {};
        REQUIRE(stat(path, &old) == 0);

        SaveThrough(kind, target, TExistingTarget::Replace, "new");
        struct stat now {};
        REQUIRE(stat(path, &now) == 0);
        CHECK(TestFolder::read(target) == "new");
        CHECK(now.st_mode == old.st_mode);
        CHECK(now.st_uid == old.st_uid);
        CHECK(now.st_gid == old.st_gid);
        if (hasAttribute)
            CHECK(Attribute(target, "user.kelvo") == "kept");
        if (hasAcl)
            CHECK(Attribute(target, "system.posix_acl_access") == acl);
        if (!super || !hasAttribute || !hasAcl)
            MESSAGE("owner, extended attribute or access control list not all tried: needs the super-user and a "
                    "file system with them");
    }
}

TEST_CASE("a new file gets the mode that the umask leaves")
{
    for (const TTemporaryKind kind : kinds) {
        INFO(NameOf(kind));
        TestFolder folder;
        // The mask belongs to the whole process, so it is put back right after the save, before a
        // failing REQUIRE could leave the test.
        const mode_t mask = umask(027);
        SaveThrough(kind, folder.path("a.txt"), TExistingTarget::Refuse, "new");
        umask(mask);
        struct stat created {};
        REQUIRE(stat(folder.path("a.txt").c_str(), &created) == 0);
        // 0666 without the bits of 027 is 0640; the & 07777 drops the file type from st_mode.
        CHECK((created.st_mode & 07777) == 0640u);
    }
}

TEST_CASE("a link as target is refused under Refuse and followed under Replace")
{
    TestFolder folder;
    folder.makeFolder("real");
    const std::string real = folder.write("real/a.txt", "old");
    const std::string link = folder.path("link.txt");
    REQUIRE(symlink(real.c_str(), link.c_str()) == 0);

    // The link's own name counts as an existing target.
    CHECK(ErrorCodeOf([&] { SaveThrough(TTemporaryKind::Unnamed, link, TExistingTarget::Refuse, "new"); }) == EEXIST);
    SaveThrough(TTemporaryKind::Unnamed, link, TExistingTarget::Replace, "new");
    // A rename onto the link's path would have put a regular file in its place; the link must
    // survive and the file behind it change.
    CHECK(std::filesystem::read_symlink(link) == real);
    CHECK(TestFolder::read(real) == "new");
    CHECK(folder.entries("real") == Entries{"a.txt"});
}

TEST_CASE("a name of the longest length the file system takes is replaced")
{
    for (const TTemporaryKind kind : kinds) {
        INFO(NameOf(kind));
        TestFolder folder;
        std::string longest;
        for (int i = 0; i < 83; ++i)
            longest += "가";
        longest += "xa.txt"; // 83 × 3 + 6 bytes
        // At 255 bytes there is no room for a suffix: a temporary named by adding to the target's
        // name would be refused as too long.
        REQUIRE(longest.size() == NAME_MAX);
        const std::string target = folder.write(longest, "old");

        SaveThrough(kind, target, TExistingTarget::Replace, "new");
        CHECK(TestFolder::read(target) == "new");
        CHECK(folder.entries() == Entries{longest});
    }
}

TEST_CASE("a signal removes the temporaries of as many saves as a batch has under way")
{
    // 1024 writers open at once, each needing WriterOpenFiles descriptors, with 16 to spare for
    // what the process already has open.
    constexpr int saves = 2 * 512;
    TestFolder folder;
    const auto before = folder.snapshot();
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGTERM, SIG_DFL);
        // Exit status 2 tells the parent that the limit on open files was the obstacle, not the
        // removal of temporaries.
        if (OpenFilesAllowed(saves * WriterOpenFiles + 16) < saves * WriterOpenFiles + 16)
            _exit(2);
        // Keeps all the writers alive until the signal. Held by pointer, they stay where they are
        // while the vector grows.
        std::vector<std::unique_ptr<TSafeFileWriter>> files;
        for (int i = 0; i < saves; ++i) {
            files.push_back(std::make_unique<TSafeFileWriter>(TFilePath(folder.path("f" + std::to_string(i) + ".txt")),
                TExistingTarget::Refuse, TTemporaryKind::Named));
            files.back()->Write("half of it");
        }
        // Death by a signal runs no destructors, so the writers' own cleanup can't be what removes
        // the names.
        raise(SIGTERM);
        // Leaves without destructors or exit handlers, so the forked copy of the test program
        // doesn't go on; the parent sees a normal exit and fails the test.
        _exit(0);
    }
    int status = 0;
    REQUIRE(waitpid(child, &status, 0) == child);
    REQUIRE_MESSAGE(!(WIFEXITED(status) && WEXITSTATUS(status) == 2), "the process may not open enough files");
    // Removing the files is not enough: the process must still die of SIGTERM itself, so that
    // whoever started it sees the true cause.
    CHECK_MESSAGE((WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM), "the signal did not end the program");
    CHECK(folder.snapshot() == before);
}

TEST_CASE("SIGINT, SIGTERM and SIGHUP remove the temporary of a save in progress")
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        INFO("signal " << signal);
        TestFolder folder;
        const std::string target = folder.write("a.txt", "old");
        const auto before = folder.snapshot();
        const pid_t child = fork();
        if (child == 0) {
            std::signal(signal, SIG_DFL); // as in a program of its own, not under the test's handlers
            // Named, because a temporary without a name vanishes with its process anyway and would
            // prove nothing.
            TSafeFileWriter file(TFilePath(target), TExistingTarget::Replace, TTemporaryKind::Named);
            file.Write("half of it");
            raise(signal);
            _exit(0); // not reached when the signal ends the program
        }
        int status = 0;
        REQUIRE(waitpid(child, &status, 0) == child);
        CHECK_MESSAGE((WIFSIGNALED(status) && WTERMSIG(status) == signal), "the signal did not end the program");
        // The child has been waited for, so nothing changes the folder any more: the old file must
        // be whole and alone in it.
        CHECK(folder.snapshot() == before);
    }
}
