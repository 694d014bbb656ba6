// Saving document files: exact bytes, byte-order marks and Rich Text Format by extension.
// How the file is written (refusals, failures, what a replaced file keeps) is the platform
// layer's and tested with it.

#include "DocumentFile.h"
#include "ShowText.h"
#include "platform/TestFolder.h"

#include <doctest/doctest.h>

using namespace kelvo::documents;
using namespace std::string_literals;

// Each case saves into its own new folder, then compares the raw bytes of the file and the
// folder's listing, so no case sees another's files.
TEST_CASE("a plain-text file holds the bytes")
{
    struct Case {
        const char* name;
        bool existing;
        std::string text;
        TTextEncoding encoding;
        bool bom;
        std::string file;
    };
    const auto cp949 = TTextEncoding::Cp949;
    const auto utf8 = TTextEncoding::Utf8;
    // Two syllables as code page 949 pairs with an empty line between. The pairs are not valid
    // UTF-8, so any recoding on the way to disk would change the bytes.
    const std::string korean = "\xb0\xa1\r\n\r\n\xb3\xaa\r\n";
    // The mark flag has an effect with UTF-8 only: code page 949 text saved with it set gives the
    // same bytes as without. The NUL case needs the s suffix, since a plain literal would end at
    // "a".
    const Case cases[] = {
        {"cp949 bytes exactly", false, korean, cp949, false, korean},
        {"no mark before cp949", false, korean, cp949, true, korean},
        {"utf-8 without mark", false, "가\r\n", utf8, false, "가\r\n"},
        {"utf-8 mark written again", false, "가\r\n", utf8, true, "\xef\xbb\xbf가\r\n"},
        {"nul bytes kept", false, "a\0b\r\n"s, cp949, false, "a\0b\r\n"s},
        {"empty text, empty file", false, "", cp949, false, ""},
        {"replaces a longer file", true, "new\r\n", cp949, false, "new\r\n"},
        {"empties a file", true, "", cp949, false, ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        TestFolder folder;
        const std::string target = folder.path("[변환] 문서.txt");
        if (c.existing)
            folder.write("[변환] 문서.txt", "an older and much longer content\r\n");

        // Replace is passed for new targets too, so it must also accept a path where no file
        // stands yet.
        SaveDocument(TFilePath(target), c.text, {c.encoding, c.bom}, TExistingTarget::Replace);
        CHECK(TestFolder::read(target) == c.file);
        // The saved file must be the only entry: a working file left beside it would fail here.
        CHECK(folder.entries() == std::vector<std::string>{"[변환] 문서.txt"});
    }
}

TEST_CASE("a file named *.rtf holds a Rich Text Format document of the text")
{
    struct Case {
        const char* name;
        std::string fileName;
        std::string text;
        TTextEncoding encoding;
        bool bom;
        std::string loadedText;
        TTextEncoding loadedEncoding;
    };
    const auto cp949 = TTextEncoding::Cp949;
    const auto utf8 = TTextEncoding::Utf8;
    // Braces and the backslash are RTF's own syntax, so they come back intact only if saving
    // escapes them and loading undoes that.
    const std::string korean = "\xb0\xa1{}\\\r\n\r\n\xb3\xaa\r\n";
    // The loaded encoding follows the characters, not the encoding saved from: 가 fits code page
    // 949 and returns as B0 A1, while ☃ does not fit and keeps its text in UTF-8.
    const Case cases[] = {
        {"cp949", "a.rtf", korean, cp949, false, korean, cp949},
        {"extension in capitals", "a.RTF", korean, cp949, false, korean, cp949},
        {"utf-8 beyond cp949, no mark", "a.rtf", "☃가\r\n", utf8, true, "☃가\r\n", utf8},
        {"utf-8 within cp949 comes back as cp949", "a.rtf", "가\r\n", utf8, false, "\xb0\xa1\r\n", cp949},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        TestFolder folder;
        const std::string target = folder.path(c.fileName);
        SaveDocument(TFilePath(target), c.text, {c.encoding, c.bom}, TExistingTarget::Refuse);

        // This also shows that no byte-order mark precedes the header, even where the case sets
        // the flag.
        CHECK(TestFolder::read(target).starts_with("{\\rtf1"));
        const TTextDocument loaded = LoadDocument(TFilePath(target));
        CHECK(loaded.text == c.loadedText);
        CHECK(loaded.format.encoding == c.loadedEncoding);
    }
}

TEST_CASE("text read as characters is saved in code page 949, and the replaced ones counted")
{
    TestFolder folder;
    // The third field, left out in the tests above, is what makes UTF-8 text go out as code page
    // 949 by default.
    const TTextFormat fromCharacters{TTextEncoding::Utf8, false, true};
    const std::string plain = folder.path("a.txt");
    // The count is 2: • becomes the look-alike A1 A4 and ☃ becomes '?', while 가 has its own pair,
    // B0 A1. A look-alike counts as replaced too.
    CHECK(SaveDocument(TFilePath(plain), "가 • ☃\r\n", fromCharacters, TExistingTarget::Refuse) == 2);
    CHECK(TestFolder::read(plain) == "\xb0\xa1 \xa1\xa4 ?\r\n");

    const std::string utf8 = folder.path("b.txt");
    // Asking for UTF-8 overrides the code page, so nothing is replaced, and the mark is written
    // although the format's own flag is false.
    CHECK(
        SaveDocument(TFilePath(utf8), "가 • ☃\r\n", fromCharacters, TExistingTarget::Refuse, TFileEncoding::Utf8) == 0);
    CHECK(TestFolder::read(utf8) == "\xef\xbb\xbf가 • ☃\r\n");

    // Rich Text Format holds every character.
    const std::string rich = folder.path("c.rtf");
    CHECK(SaveDocument(TFilePath(rich), "가 • ☃\r\n", fromCharacters, TExistingTarget::Refuse) == 0);
    // A count of 0 would not by itself show that the characters survived, so the text is read
    // back.
    CHECK(LoadDocument(TFilePath(rich)).text == "가 • ☃\r\n");
}
