// Saves killed at random moments (SIGKILL, so that nothing of the program runs after it) on
// file systems without unnamed temporaries: the next save into the folder leaves it clean,
// and never takes away the temporary of a save that is still going on.

#include "FatMount.h"

#include "DocumentError.h"
#include "SafeFileWriter.h"

#include <doctest/doctest.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using kelvo::platform::TDocumentError;
using kelvo::platform::TExistingTarget;
using kelvo::platform::TFilePath;
using kelvo::platform::TSafeFileWriter;
using kelvo::platform::TTemporaryKind;

namespace {

// A folder of its own on the file system the tests run on.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        char path[] = "/tmp/kelvo-strays-XXXXXX";
        REQUIRE(mkdtemp(path));
        m_path = path;
    }
    ~TemporaryFolder()
    {
        for (const std::string& name : Entries(m_path))
            unlink((m_path + '/' + name).c_str());
        rmdir(m_path.c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

void Save(const std::string& target, TTemporaryKind kind, std::string_view bytes)
{
    TSafeFileWriter file(TFilePath(target), TExistingTarget::Replace, kind);
    file.Write(bytes);
    file.Commit();
}

// A child process that saves, in pieces, after telling the parent (through the pipe's one
// byte) that it starts; it waits for a byte back before the commit when asked to.
pid_t StartSave(const std::string& target, TTemporaryKind kind, bool waitBeforeCommit, int (&ready)[2], int (&go)[2])
{
    REQUIRE(pipe(ready) == 0);
    REQUIRE(pipe(go) == 0);
    const pid_t child = fork();
    REQUIRE(child >= 0);
    if (child > 0)
        return child;
    try {
        const std::string piece(256 << 10, 'k');
        TSafeFileWriter file(TFilePath(target), TExistingTarget::Replace, kind);
        char byte = 's';
        if (write(ready[1], &byte, 1) != 1)
            _exit(2);
        for (int i = 0; i < 64; ++i)
            file.Write(piece);
        if (waitBeforeCommit && (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1))
            _exit(2);
        file.Commit();
    } catch (const TDocumentError&) {
        _exit(1);
    }
    _exit(0);
}

void WaitForByte(int fd)
{
    char byte = 0;
    REQUIRE(read(fd, &byte, 1) == 1);
}

void ClosePipes(int (&ready)[2], int (&go)[2])
{
    for (const int fd : {ready[0], ready[1], go[0], go[1]})
        close(fd);
}

int ExitStatus(pid_t child)
{
    int status = 0;
    REQUIRE(waitpid(child, &status, 0) == child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Kills saves at random moments in the folder; gives how many left a name besides the target.
int KillSaves(const std::string& folder, TTemporaryKind kind, int kills, std::mt19937& random)
{
    const std::string target = folder + "/book.txt";
    int leftBehind = 0;
    for (int kill = 0; kill < kills; ++kill) {
        int ready[2], go[2];
        const pid_t child = StartSave(target, kind, false, ready, go);
        WaitForByte(ready[0]);
        usleep(std::uniform_int_distribution<useconds_t>(0, 40'000)(random));
        ::kill(child, SIGKILL);
        ExitStatus(child);
        ClosePipes(ready, go);
        const std::vector<std::string> names = Entries(folder);
        leftBehind += names.size() > (Exists(target) ? 1u : 0u);
    }
    return leftBehind;
}

void CheckKilledSavesCleaned(const std::string& folder, TTemporaryKind kind)
{
    std::random_device seed;
    const unsigned start = seed();
    CAPTURE(start);
    std::mt19937 random(start);
    const int leftBehind = KillSaves(folder, kind, 20, random);
    std::printf("%s: %d of 20 killed saves left a temporary behind\n", folder.c_str(), leftBehind);
    Save(folder + "/book.txt", kind, "whole\r\n");
    CHECK(Entries(folder) == std::vector<std::string>{"book.txt"});
    CHECK(ReadFile(folder + "/book.txt") == "whole\r\n");
}

// Runs check(folder, kind) where saves have named temporaries: on the tests' own file system
// (told to use them), and on FAT32 and exFAT cards, which have no others.
template <class Check>
void WhereTemporariesHaveNames(Check check)
{
    {
        const TemporaryFolder folder;
        check(folder.Path(), TTemporaryKind::Named);
    }
    for (const FatKind kind : {FatKind::Fat32, FatKind::ExFat}) {
        FatMount card(kind);
        SKIP_UNMOUNTED(card)
        CAPTURE(card.KindName());
        check(card.Root(), TTemporaryKind::Unnamed);
    }
}

} // namespace

TEST_CASE("killed saves leave nothing behind once the folder is saved into again")
{
    WhereTemporariesHaveNames(CheckKilledSavesCleaned);
}

TEST_CASE("a save going on keeps its temporary while another saves into the folder")
{
    WhereTemporariesHaveNames([](const std::string& folder, TTemporaryKind kind) {
        int ready[2], go[2];
        const pid_t child = StartSave(folder + "/first.txt", kind, true, ready, go);
        WaitForByte(ready[0]);
        WaitForByte(ready[0]);              // all written, the commit to come
        CHECK(Entries(folder).size() == 1); // its temporary
        Save(folder + "/second.txt", kind, "second\r\n");
        CHECK(Entries(folder).size() == 2);
        const char byte = 'g';
        REQUIRE(write(go[1], &byte, 1) == 1);
        CHECK(ExitStatus(child) == 0);
        ClosePipes(ready, go);
        CHECK(Entries(folder) == std::vector<std::string>{"first.txt", "second.txt"});
        CHECK(ReadFile(folder + "/first.txt").size() == std::size_t(64) << 18);
    });
}
