// What kelvo-convert puts aside of a pipe while it tells the encoding: it comes back whole and
// in order, also when the temporary file cannot take it all (here a limit on the size of
// files, as a full disk would), and no file is left behind.

#include "TemporarySpool.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>

#include <sys/resource.h>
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

// Puts the bytes aside in pieces of 300,000 and reads them back in pieces of 777,777.
std::string PutAsideAndBack(kelvo::platform::TTemporarySpool& spool, const std::string& bytes)
{
    for (std::size_t at = 0; at < bytes.size(); at += 300000)
        spool.Write(std::string_view(bytes).substr(at, 300000));
    std::string back(bytes.size() + 10, '\0');
    std::size_t got = 0;
    while (const std::size_t piece = spool.Read(back.data() + got, std::min<std::size_t>(777777, back.size() - got)))
        got += piece;
    back.resize(got);
    return back;
}

// The spool's files where the system keeps temporary files ("kel*.tmp" on Windows; on Linux
// they have no name).
std::vector<std::string> SpoolFiles()
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("kel") && name.ends_with(".tmp"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_CASE("the bytes put aside come back whole and in order, and no file is left behind")
{
    const std::string bytes = Bytes();
    const std::vector<std::string> before = SpoolFiles();
    {
        kelvo::platform::TTemporarySpool spool;
        CHECK(PutAsideAndBack(spool, bytes) == bytes);
#ifdef _WIN32
        CHECK(SpoolFiles().size() == before.size() + 1); // in a file, not in memory
#endif
    }
    CHECK(SpoolFiles() == before);
}

#ifndef _WIN32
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
