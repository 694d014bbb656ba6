// What kelvo-convert puts aside of a stream while it reads on: it comes back whole and in order,
// in a file of the user's folder for temporary files (TMPDIR; on Windows TMP and TEMP) while the
// spool is open, in memory when that folder is not there or has no room, and no file is left
// behind.

#include "TemporarySpool.h"
#include "TestFolder.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include "SmallDisk.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

constexpr std::size_t block = std::size_t{1} << 20;

std::string Bytes()
{
    std::string bytes;
    for (std::size_t i = 0; bytes.size() < 3 * block + 12345; ++i)
        bytes += "\xb0\xa1\xb3\xaa line " + std::to_string(i) + "\r\n";
    return bytes;
}

void PutAside(kelvo::platform::TTemporarySpool& spool, const std::string& bytes)
{
    for (std::size_t at = 0; at < bytes.size(); at += 300000)
        spool.Write(std::string_view(bytes).substr(at, 300000));
}

// Reads back in pieces of 777,777, other than those written.
std::string ReadBack(kelvo::platform::TTemporarySpool& spool, std::size_t size)
{
    std::string back(size + 10, '\0');
    std::size_t got = 0;
    while (const std::size_t piece = spool.Read(back.data() + got, std::min<std::size_t>(777777, back.size() - got)))
        got += piece;
    back.resize(got);
    return back;
}

std::string PutAsideAndBack(kelvo::platform::TTemporarySpool& spool, const std::string& bytes)
{
    PutAside(spool, bytes);
    return ReadBack(spool, bytes.size());
}

// Names the folder for temporary files for one test, as the user would.
class TemporaryFolderSetting {
public:
    explicit TemporaryFolderSetting(const std::string& folder)
    {
#ifdef _WIN32
        const std::wstring path = testing::NativePath(folder).wstring() + L"\\";
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            std::wstring saved(32768, L'\0');
            const DWORD length = GetEnvironmentVariableW(name, saved.data(), DWORD(saved.size()));
            saved.resize(length);
            m_saved.emplace_back(name, length ? std::optional(saved) : std::nullopt);
            SetEnvironmentVariableW(name, path.c_str());
        }
#else
        if (const char* saved = std::getenv("TMPDIR"))
            m_saved = saved;
        setenv("TMPDIR", folder.c_str(), 1);
#endif
    }
    ~TemporaryFolderSetting()
    {
#ifdef _WIN32
        for (const auto& [name, saved] : m_saved)
            SetEnvironmentVariableW(name.c_str(), saved ? saved->c_str() : nullptr);
#else
        if (m_saved)
            setenv("TMPDIR", m_saved->c_str(), 1);
        else
            unsetenv("TMPDIR");
#endif
    }
    TemporaryFolderSetting(const TemporaryFolderSetting&) = delete;
    TemporaryFolderSetting& operator=(const TemporaryFolderSetting&) = delete;

private:
#ifdef _WIN32
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> m_saved;
#else
    std::optional<std::string> m_saved;
#endif
};

#ifdef _WIN32
// The spool's files in the folder: on Windows they have a name while open.
std::vector<std::string> SpoolFilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = testing::Utf8Path(entry.path().filename());
        if (name.starts_with("kelvo-spool-"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}
#else
// The files this process holds open in the folder, named or not, by where /proc/self/fd's
// links point ("/folder/#123 (deleted)" for a file without a name); their modes alongside.
struct OpenFile {
    std::string target;
    mode_t mode;
};

std::vector<OpenFile> OpenFilesIn(const std::string& folder)
{
    std::vector<OpenFile> files;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code gone; // the iterator's own descriptor, closed by now
        const std::string target = std::filesystem::read_symlink(entry.path(), gone).string();
        struct stat status {};
        if (!gone && target.starts_with(folder + "/") && stat(entry.path().c_str(), &status) == 0)
            files.push_back({target, status.st_mode});
    }
    return files;
}

// A file system without files that have no name (FAT, exFAT, some network ones): open with
// O_TMPFILE refused as they refuse it.
bool unnamedRefused = false;
int unnamedTries = 0;
#endif

} // namespace

#ifndef _WIN32
extern "C" int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        ++unnamedTries;
        if (unnamedRefused) {
            errno = EOPNOTSUPP;
            return -1;
        }
    }
    return openat(AT_FDCWD, path, flags, mode);
}
#endif

TEST_CASE("the bytes put aside come back whole and in order, and no file is left behind")
{
    const std::string bytes = Bytes();
#ifdef _WIN32
    const std::vector<std::string> before = SpoolFilesIn(std::filesystem::temp_directory_path());
#endif
    {
        kelvo::platform::TTemporarySpool spool;
        CHECK(PutAsideAndBack(spool, bytes) == bytes);
#ifdef _WIN32
        CHECK(SpoolFilesIn(std::filesystem::temp_directory_path()).size() == before.size() + 1); // not in memory
#endif
    }
#ifdef _WIN32
    CHECK(SpoolFilesIn(std::filesystem::temp_directory_path()) == before);
#endif
}

TEST_CASE("the spool's file is in the user's folder for temporary files while it is open, and gone after")
{
    const TestFolder folder;
#ifndef _WIN32
    SUBCASE("a file without a name")
    {
    }
    SUBCASE("where the file system has none: a file removed as soon as it is made")
    {
        unnamedRefused = true;
    }
    unnamedTries = 0;
#endif
    const std::string bytes = Bytes();
    {
        const TemporaryFolderSetting setting(folder.root());
        kelvo::platform::TTemporarySpool spool;
        PutAside(spool, bytes);
#ifdef _WIN32
        CHECK(SpoolFilesIn(testing::NativePath(folder.root())).size() == 1);
#else
        const std::vector<OpenFile> open = OpenFilesIn(folder.root());
        REQUIRE(open.size() == 1);
        CHECK((open[0].mode & 07777) == 0600); // the user's bytes, for the user alone
        CHECK(folder.entries().empty());       // no name a killed process could leave behind
        CHECK(unnamedTries == 1);
#endif
        CHECK(ReadBack(spool, bytes.size()) == bytes);
    }
    CHECK(folder.entries().empty());
#ifndef _WIN32
    CHECK(OpenFilesIn(folder.root()).empty());
    unnamedRefused = false;
#endif
}

TEST_CASE("the bytes put aside come back whole from memory where the folder for temporary files is not there")
{
    const TestFolder folder;
    const std::string bytes = Bytes();
    const TemporaryFolderSetting setting(folder.path("missing"));
    kelvo::platform::TTemporarySpool spool;
    CHECK(PutAsideAndBack(spool, bytes) == bytes);
    CHECK(folder.entries().empty());
}

#ifndef _WIN32
TEST_CASE("the bytes put aside come back whole from memory where the folder for temporary files is full")
{
    const SmallDisk disk;
    REQUIRE_SMALL_DISK(disk);
    disk.LeaveFree(3);
    const std::string bytes = Bytes();
    {
        const TemporaryFolderSetting setting(disk.folder().root());
        kelvo::platform::TTemporarySpool spool;
        CHECK(PutAsideAndBack(spool, bytes) == bytes);
    }
    CHECK(disk.folder().entries() == std::vector<std::string>{"fill"});
    CHECK(OpenFilesIn(disk.folder().root()).empty());
}

TEST_CASE("the bytes put aside come back whole when the temporary file cannot take them all")
{
    const std::string bytes = Bytes();
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = block + 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    kelvo::platform::TTemporarySpool spool;
    const std::string back = PutAsideAndBack(spool, bytes); // reading back is not limited
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    CHECK(back == bytes);
}
#endif
