// Files opened for reading and read to their end: every byte as it is, whatever its value
// or its name, and the reasons when a file cannot be opened.

#include "DocumentError.h"
#include "ErrorCode.h"
#include "FileReading.h"
#include "TestFolder.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>

using namespace kelvo::platform;

namespace {

std::string ReadWhole(const std::string& path)
{
    TInputFile file = OpenForReading(TFilePath(path));
    return ReadToEnd(file);
}

// Bytes that a text mode would change or stop at: 0x1A (the end of a text file to MS-DOS),
// CR LF, CR and LF alone, NUL.
std::string AwkwardBytes(std::size_t size)
{
    const std::string_view awkward("\r\n\x1a\r\0\n\xff", 7);
    std::string bytes(size, 'a');
    for (std::size_t i = 0; i + awkward.size() < size; i += 1000)
        std::copy(awkward.begin(), awkward.end(), bytes.begin() + std::ptrdiff_t(i));
    if (size > 1'000'000)
        bytes[1'000'000] = '\x1a';
    return bytes;
}

} // namespace

TEST_CASE("a file is read whole, byte for byte")
{
    TestFolder folder;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{3} << 20}) {
        INFO("size " << size);
        const std::string bytes = AwkwardBytes(size);
        CHECK(ReadWhole(folder.write("a.txt", bytes)) == bytes);
    }
}

TEST_CASE("what was read already comes first, then the rest from the file's position")
{
    TestFolder folder;
    const std::string bytes = AwkwardBytes(200'000);
    TInputFile file = OpenForReading(TFilePath(folder.write("a.txt", bytes)));
    std::string start(65'536, '\0');
    REQUIRE(file.Read(start.data(), start.size()) == start.size());
    CHECK(file.SizeLeft() == bytes.size() - start.size());
    CHECK(ReadToEnd(file, start) == bytes);
    char more = 0;
    CHECK(file.Read(&more, 1) == 0); // at the end
}

TEST_CASE("Korean names of files and folders are opened")
{
    TestFolder folder;
    folder.makeFolder("문서");
    CHECK(ReadWhole(folder.write("문서/[변환] 소설.txt", "\xb0\xa1\r\n")) == "\xb0\xa1\r\n");
}

TEST_CASE("a file that another program holds open for writing is still read")
{
    TestFolder folder;
    const std::string path = folder.write("a.txt", "old");
    std::ofstream writer(testing::NativePath(path), std::ios::binary | std::ios::app);
    writer << " and more";
    writer.flush();
    CHECK(ReadWhole(path) == "old and more");
}

TEST_CASE("what cannot be opened says so, with the reason")
{
    TestFolder folder;
    folder.makeFolder("sub");
    const struct {
        const char* name;
        std::string path;
        int code;
    } cases[] = {
        {"missing file", folder.path("missing.txt"), ENOENT},
        {"missing folder", folder.path("missing/a.txt"), ENOENT},
        {"a folder", folder.path("sub"), EISDIR},
    };
    for (const auto& c : cases) {
        INFO(c.name);
        try {
            ReadWhole(c.path);
            FAIL("opened");
        } catch (const TDocumentError& error) {
            CHECK(std::string(error.what()) == std::string("Cannot open file ").append(c.path));
            CHECK(error.Code() == c.code);
            CHECK(!error.Reason().empty());
        }
    }
}
