// The file name part and the folder part of a path, by the rules of each system.

#include "FilePath.h"
#include "PathParts.h"

#include <doctest/doctest.h>

#include <string_view>

using namespace kelvo::platform;

namespace {

struct Parts {
    std::string_view path;
    std::string_view fileName;
    std::string_view folder;
};

template <std::size_t N>
void CheckParts(const Parts (&cases)[N], TPathStyle style)
{
    for (const Parts& c : cases) {
        INFO("path: \"" << std::string(c.path) << '"');
        CHECK(FileNamePart(c.path, style) == c.fileName);
        CHECK(FolderPart(c.path, style) == c.folder);
    }
}

} // namespace

TEST_CASE("POSIX paths: '/' is the only separator")
{
    const Parts cases[] = {
        {"/home/u/a.txt", "a.txt", "/home/u"},
        {"/문서/[변환] 소설.txt", "[변환] 소설.txt", "/문서"},
        {"/a.txt", "a.txt", "/"},          // a file in the root folder
        {"a.txt", "a.txt", ""},            // no separator
        {"dir/a", "a", "dir"},             // relative
        {"/home/u/", "", "/home/u"},       // ends in a separator
        {"/d/a\\b.txt", "a\\b.txt", "/d"}, // a backslash is part of a name
        {"/d/c:a.txt", "c:a.txt", "/d"},   // and so is a colon
        {"", "", ""},
    };
    CheckParts(cases, TPathStyle::Posix);
}

TEST_CASE("Windows paths: '\\', '/' and ':' separate; roots keep their separator")
{
    const Parts cases[] = {
        {"C:\\docs\\a.txt", "a.txt", "C:\\docs"},
        {"C:\\문서\\[변환] 소설.txt", "[변환] 소설.txt", "C:\\문서"},
        {"C:\\a.txt", "a.txt", "C:\\"},        // the root folder of a drive
        {"C:a.txt", "a.txt", "C:"},            // the current folder of a drive
        {"C:/docs/a.txt", "a.txt", "C:/docs"}, // forward slashes, as Qt gives them
        {"C:/a.txt", "a.txt", "C:/"},
        {"C:\\docs/sub\\a.txt", "a.txt", "C:\\docs/sub"},
        {"\\\\server\\share\\a.txt", "a.txt", "\\\\server\\share"},
        {"\\\\server\\share\\", "", "\\\\server\\share"},
        {"\\\\server", "server", "\\\\"},
        {"\\a.txt", "a.txt", "\\"}, // the root folder of the current drive
        {"docs\\a.txt", "a.txt", "docs"},
        {"a.txt", "a.txt", ""},
        {"C:\\docs\\", "", "C:\\docs"},
        {"C:\\docs\\\\a.txt", "a.txt", "C:\\docs\\\\"}, // a doubled separator stays
        {"", "", ""},
    };
    CheckParts(cases, TPathStyle::Windows);
}

TEST_CASE("the parts of a FilePath keep the bytes as they are")
{
    // "문서/소설.txt" in code page 949: no byte of it reads as a separator, none changes.
    const TFilePath cp949("\xb9\xae\xbc\xad/\xbc\xd2\xbc\xb3.txt");
    CHECK(cp949.FileName().Bytes() == "\xbc\xd2\xbc\xb3.txt");
    CHECK(cp949.Folder().Bytes() == "\xb9\xae\xbc\xad");
    // For messages they are no UTF-8: what forms no character shows as U+FFFD (0xd2 0xbc
    // happens to be one).
    CHECK(cp949.FileName().ForMessages() == "\xef\xbf\xbd\xd2\xbc\xef\xbf\xbd.txt");

    const TFilePath utf8("문서/소설.txt");
    CHECK(utf8.FileName().Bytes() == "소설.txt");
    CHECK(utf8.Folder().Bytes() == "문서");
    CHECK(utf8.ForMessages() == utf8.Bytes());
}
