// A file's identity: one for all its names, another for another file or one put in its place.

#include "FileStatus.h"
#include "TestFolder.h"

#include <doctest/doctest.h>

#include <filesystem>
#include <optional>
#include <system_error>

using namespace kelvo::platform;

TEST_CASE("a file's identity is the same under each of its names and no other file's")
{
    TestFolder folder;
    folder.makeFolder("sub");
    const std::string file = folder.write("sub/가.txt", "a");
    const std::string other = folder.write("b.txt", "a");
    const std::optional<TFileIdentity> identity = IdentityOf(TFilePath(file));
    REQUIRE(identity);
    CHECK(IdentityOf(TFilePath(folder.path("sub/../sub/./가.txt"))) == identity);
    std::filesystem::create_hard_link(testing::NativePath(file), testing::NativePath(folder.path("hard")));
    CHECK(IdentityOf(TFilePath(folder.path("hard"))) == identity);
    std::error_code linked; // a symbolic link may need rights that a Windows user lacks
    std::filesystem::create_symlink(testing::NativePath(file), testing::NativePath(folder.path("link")), linked);
    if (!linked)
        CHECK(IdentityOf(TFilePath(folder.path("link"))) == identity);

    CHECK(IdentityOf(TFilePath(other)) != identity);
    CHECK(IdentityOf(TFilePath(folder.path("sub"))) != identity);
    CHECK_FALSE(IdentityOf(TFilePath(folder.path("missing"))));
    std::filesystem::rename(testing::NativePath(other), testing::NativePath(file));
    CHECK(IdentityOf(TFilePath(file)) != identity);
    CHECK(IdentityOf(TFilePath(folder.path("hard"))) == identity);
}
