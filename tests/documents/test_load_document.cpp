// Loading document files: format by extension with fallback, encodings, error texts.

#include "DocumentFile.h"
#include "ShowText.h"
#include "TextEncoding.h"
#include "platform/TestFolder.h"

#include <doctest/doctest.h>

#include <filesystem>
#include <fstream>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace kelvo::documents;
using namespace std::string_literals;

namespace {

// Each test puts a file on disk or names one the system has, loads it through LoadFrom, and checks
// the resulting text, encoding and mark, or the message and reason of the TDocumentError thrown.
// The first test runs a table of file contents and compares the loaded bytes as well as what
// DecodeText makes of them. The later tests use paths and refusals of POSIX systems and are
// compiled out on Windows.
TTextDocument LoadFrom(const std::string& path)
{
    return LoadDocument(TFilePath(path));
}

// The text in UTF-16 of the byte order; the bytes of its units, low first for little-endian.
std::string Utf16(std::u16string_view text, bool bigEndian)
{
    std::string bytes;
    for (const char16_t unit : text) {
        // U+AC00 splits into AC and 00, so it is written 00 AC in little-endian order and AC 00 in
        // big-endian. A surrogate is split like any other unit, which lets a case hold a lone one.
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

} // namespace

TEST_CASE("loading")
{
    struct Case {
        const char* name;
        std::string fileName;
        std::string file;
        std::string text;
        TTextEncoding encoding;
        // Also true for UTF-16 input, whose text is expected converted to UTF-8.
        bool bom;
        // A byte that forms no character shows as U+FFFD here, while text must still hold the raw
        // byte.
        std::u16string shown;
    };
    const auto cp949 = TTextEncoding::Cp949;
    const auto utf8 = TTextEncoding::Utf8;
    // Three code page 949 characters parted by CR LF, a lone CR and two LFs. The same bytes serve
    // as input and expected text, so a load that evened out the breaks would fail.
    const std::string mixedBreaks = "\xb0\xa1\r\n\xb3\xaa\r\xb4\xd9\n\n";
    // Without a mark, bytes that are valid UTF-8 are expected as utf8, plain ASCII and the empty
    // file included, and other bytes as cp949. Text taken out of RTF goes the other way round:
    // cp949 if it can hold the text, else utf8. The s suffix keeps the bytes after a NUL, and some
    // literals are split so that a following b is not read as one more hex digit.
    const Case cases[] = {
        {"cp949, mixed breaks kept", "a.txt", mixedBreaks, mixedBreaks, cp949, false, u"가\r\n나\r다\n\n"},
        {"cp949, extended hangul", "a.txt", "\x8c\x63", "\x8c\x63", cp949, false, u"똠"},
        {"utf-8 without mark", "a.txt", "가\r\n", "가\r\n", utf8, false, u"가\r\n"},
        {"utf-8 mark taken off", "a.txt", "\xef\xbb\xbf가\n", "가\n", utf8, true, u"가\n"},
        {"utf-8 mark, invalid rest", "a.txt", "\xef\xbb\xbf\xff", "\xff", utf8, true, u"\uFFFD"},
        {"utf-16 le", "a.txt", "\xff\xfe" + Utf16(u"가\r\nb", false), "가\r\nb", utf8, true, u"가\r\nb"},
        {"utf-16 be", "a.txt", "\xfe\xff" + Utf16(u"가\r\nb", true), "가\r\nb", utf8, true, u"가\r\nb"},
        {"utf-16, odd last byte", "a.txt",
            "\xff\xfe"
            "a\0b"s,
            "a\xef\xbf\xbd", utf8, true, u"a\uFFFD"},
        {"utf-16, lone surrogate", "a.txt",
            "\xff\xfe"
                + Utf16(u"a\xD800"
                        u"b",
                    false),
            "a\xef\xbf\xbd"
            "b",
            utf8, true, u"a\uFFFDb"},
        {"nul bytes kept", "a.txt", "\xb0\xa1\0\xb3\xaa"s, "\xb0\xa1\0\xb3\xaa"s, cp949, false, u"가\0나"s},
        {"empty file", "a.txt", "", "", utf8, false, u""},
        {"no character as U+FFFD", "a.txt", "a\xb0 b\xb0", "a\xb0 b\xb0", cp949, false, u"a\uFFFD b\uFFFD"},
        {"txt holding rtf stays raw", "a.txt", "{\\rtf1 hi\\par}", "{\\rtf1 hi\\par}", utf8, false,
            u"{\\rtf1 hi\\par}"},
        {"rtf holding plain text falls back", "a.rtf", "\xb0\xa1 plain", "\xb0\xa1 plain", cp949, false, u"가 plain"},
        {"truncated rtf falls back", "a.rtf", "{\\rtf1 abc", "{\\rtf1 abc", utf8, false, u"{\\rtf1 abc"},
        {"rtf, text in cp949", "a.rtf", "{\\rtf1\\ansi\\ansicpg949 \\'b0\\'a1\\par}", "\xb0\xa1\r\n", cp949, false,
            u"가\r\n"},
        {"rtf, extension in capitals", "A.RTF", "{\\rtf1 hi}", "hi", cp949, false, u"hi"},
        {"rtf, text beyond cp949 as utf-8", "a.rtf", "{\\rtf1 \\u44032?\\u9731?}", "가☃", utf8, false, u"가☃"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // A new folder for each case, since most cases share a file name; it has to outlive the
        // load below.
        TestFolder folder;
        const TTextDocument document = LoadFrom(folder.write(c.fileName, c.file));
        CHECK(document.text == c.text);
        CHECK(document.format.encoding == c.encoding);
        CHECK(document.format.utf8Bom == c.bom);
        CHECK(DecodeText(document.text, document.format.encoding) == c.shown);
    }
}

// The system's own files and refusals, as POSIX systems have them.
#if !defined(_WIN32)
TEST_CASE("a file that cannot be opened")
{
    TestFolder folder;
    struct Case {
        const char* name;
        std::string path;
        std::string reason;
    };
    // Nothing ever writes to this pipe, so a loader that opened it for reading in blocking mode
    // would wait forever instead of failing.
    const std::string pipe = folder.path("pipe.txt");
    REQUIRE(mkfifo(pipe.c_str(), 0600) == 0);
    const std::string locked = folder.write("locked.txt", "secret");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // The capitalised reasons are the system's own error texts. Reading /dev/zero to its end would
    // never finish, so it has to be refused by its type.
    const Case cases[] = {
        {"missing", folder.path("없는 파일.txt"), "No such file or directory"},
        {"folder", folder.root(), "Is a directory"},
        {"pipe", pipe, "not a regular file"},
        {"character device", "/dev/zero", "not a regular file"},
        {"missing folder", folder.path("missing/b.txt"), "No such file or directory"},
        {"no permission", locked, "Permission denied"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        if (c.path == locked && access(locked.c_str(), R_OK) == 0)
            continue; // the super-user may read a file without permissions
        try {
            LoadFrom(c.path);
            // FAIL leaves the test by an exception of doctest's own, which the handler below does
            // not catch, so an unexpected success is not taken for a refusal.
            FAIL("loading succeeded");
        } catch (const TDocumentError& error) {
            CHECK(std::string(error.what()) == "Cannot open file " + c.path);
            CHECK(error.Reason() == c.reason);
        }
    }
}

TEST_CASE("a name in any encoding")
{
    // "소설.txt" in code page 949, as unpacked from an old archive: no UTF-8 reading of it
    // names the file.
    TestFolder folder;
    const std::string path = folder.root() + "/\xbc\xd2\xbc\xb3.txt";
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before it is loaded.
    std::ofstream(path, std::ios::binary) << "\xb0\xa1";

    CHECK(LoadDocument(TFilePath(path)).text == "\xb0\xa1");
}

TEST_CASE("a stream that cannot be read")
{
    // Opens as a regular file, but reading from its start fails.
    try {
        // On Linux this file stands for the process's own memory; nothing is mapped at address 0,
        // so the open succeeds and the first read fails.
        LoadFrom("/proc/self/mem");
        FAIL("loading succeeded");
    } catch (const TDocumentError& error) {
        // Unlike the message for a failed open, this one does not hold the path.
        CHECK(std::string(error.what()) == "Failed to Load Stream");
    }
}

TEST_CASE("a file longer than its size")
{
    // A regular file whose size reads as 0 while it holds text, like a file that grows.
    const std::string path = "/proc/version";
    // The test proves something only while the reported size is wrong: a loader that read just
    // that many bytes would return an empty text.
    REQUIRE(std::filesystem::file_size(path) == 0);
    const TTextDocument document = LoadFrom(path);
    // Checked apart from the comparison below, which two empty reads would also pass.
    CHECK(!document.text.empty());
    CHECK(document.text == TestFolder::read(path));
}
#endif
