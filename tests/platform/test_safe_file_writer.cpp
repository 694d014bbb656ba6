// Saving files through TSafeFileWriter, on every system: exact bytes, refusals and abandoned
// saves that leave everything as it was, a target that appears meanwhile.

#include "ErrorCode.h"
#include "Saving.h"
#include "TestFolder.h"

#include <doctest/doctest.h>

#include <cerrno>
#include <string>
#include <vector>

using namespace kelvo::platform;

// Each text is saved through each temporary kind in a fresh folder, so a leftover of one run can't
// hide in the next.
TEST_CASE("the file holds exactly the bytes written, and nothing else is left")
{
    // Two-byte characters of code page 949 between CR LF pairs. These bytes are not valid UTF-8,
    // so a conversion of encoding or of line ends on the way to the file would show.
    const std::string korean = "\xb0\xa1\r\n\r\n\xb3\xaa\r\n";
    const struct {
        const char* name;
        bool existing;
        // A std::string with its own length, since a plain C string would end at the NUL: the
        // explicit 5 keeps a, NUL, b, CR and LF.
        std::string text;
    } cases[] = {
        {"cp949 bytes exactly", false, korean},
        {"nul bytes kept", false, std::string("a\0b\r\n", 5)},
        {"a lone 0x1a and CR LF kept", false,
            "a\x1a"
            "b\r\n\r\r\n\n"},
        {"empty text, empty file", false, ""},
        {"replaces a longer file", true, "new\r\n"},
        {"empties a file", true, ""},
    };
    for (const auto& c : cases) {
        for (const TTemporaryKind kind : kinds) {
            INFO(c.name << ", " << NameOf(kind));
            TestFolder folder;
            const std::string target = folder.path("[변환] 문서.txt");
            if (c.existing)
                folder.write("[변환] 문서.txt", "an older and much longer content\r\n");
            // Replace is passed even when there is no old file, so it has to accept a missing
            // target as well.
            SaveThrough(kind, target, TExistingTarget::Replace, c.text);
            CHECK(TestFolder::read(target) == c.text);
            // Comparing the whole listing catches a temporary left beside the target, which
            // reading the target alone would miss.
            CHECK(folder.entries() == Entries{"[변환] 문서.txt"});
        }
    }
}

TEST_CASE("nothing is there before the commit, and pieces follow each other")
{
    for (const TTemporaryKind kind : kinds) {
        INFO(NameOf(kind));
        TestFolder folder;
        const std::string target = folder.path("a.txt");
        TSafeFileWriter file(TFilePath(target), TExistingTarget::Refuse, kind);
        // 3 << 20 is 3,145,728 bytes, so the big piece is far longer than its neighbours; the
        // empty piece before it must add nothing and end nothing.
        const std::string big(3 << 20, 'b');
        for (std::string_view piece :
            {std::string_view("first "), std::string_view(), std::string_view(big), std::string_view(" last")})
            file.Write(piece);
        // All pieces are handed over by now, yet the target's name may appear only with Commit.
        CHECK(!TestFolder::exists(target));
        file.Commit();
        CHECK(TestFolder::read(target) == "first " + big + " last");
        CHECK(folder.entries() == Entries{"a.txt"});
    }
}

TEST_CASE("a writer destroyed before its commit leaves everything as it was")
{
    for (const TTemporaryKind kind : kinds) {
        INFO(NameOf(kind));
        TestFolder folder;
        const std::string target = folder.write("a.txt", "old");
        // Taken before the writer exists, so that anything it adds to the folder counts as a
        // difference.
        const auto before = folder.snapshot();
        {
            // The inner scope ends the writer's life without a commit, before the folder is
            // compared.
            TSafeFileWriter file(TFilePath(target), TExistingTarget::Replace, kind);
            file.Write("new, never committed");
        }
        CHECK(folder.snapshot() == before);
    }
}

TEST_CASE("a target that appears meanwhile is not replaced under Refuse")
{
    for (const TTemporaryKind kind : kinds) {
        INFO(NameOf(kind));
        TestFolder folder;
        const std::string target = folder.path("a.txt");
        TSafeFileWriter file(TFilePath(target), TExistingTarget::Refuse, kind);
        file.Write("mine");
        // The file appears after the writer was built and written to, so a check made at
        // construction can't notice it; Commit has to.
        folder.write("a.txt", "someone else's");

        CHECK(ErrorCodeOf([&] { file.Commit(); }) == EEXIST);
        // The other file's content must survive, and the temporary must be gone although the
        // writer is still alive.
        CHECK(folder.snapshot() == (std::map<std::string, std::string>{{"a.txt", "someone else's"}}));
        CHECK(ErrorCodeOf([&] { file.Write("more"); }) == EBADF); // a failed writer stays failed
    }
}

TEST_CASE("a refused save says why and changes nothing")
{
    enum class Obstacle { FolderPath, MissingFolder, ExistingNotToBeReplaced };
    const struct {
        const char* name;
        Obstacle obstacle;
        // The errno value is expected on every system, Windows included; the wording in
        // posixReason is compared only elsewhere.
        int code;
        const char* posixReason;
    } cases[] = {
        {"path names a folder", Obstacle::FolderPath, EISDIR, "Is a directory"},
        {"missing folder", Obstacle::MissingFolder, ENOENT, "No such file or directory"},
        {"existing, not to be replaced", Obstacle::ExistingNotToBeReplaced, EEXIST, "File exists"},
    };
    for (const auto& c : cases) {
        INFO(c.name);
        TestFolder folder;
        std::string target = folder.path("a.txt");
        if (c.obstacle == Obstacle::FolderPath)
            folder.makeFolder("a.txt");
        if (c.obstacle == Obstacle::MissingFolder)
            target = folder.path("missing/a.txt");
        if (c.obstacle == Obstacle::ExistingNotToBeReplaced)
            folder.write("a.txt", "old");
        const auto before = folder.snapshot();
        // Only the last obstacle depends on Refuse. The folder and the missing folder must be
        // refused even where replacing is allowed.
        const TExistingTarget existing
            = c.obstacle == Obstacle::ExistingNotToBeReplaced ? TExistingTarget::Refuse : TExistingTarget::Replace;
        try {
            // The whole save is inside the try, so the refusal may come at any step of it, from
            // construction to commit.
            SaveThrough(TTemporaryKind::Unnamed, target, existing, "new");
            FAIL("saving succeeded");
        } catch (const TDocumentError& error) {
            // The message names the path as it was given; the cause is kept apart, in Reason() and
            // Code().
            CHECK(std::string(error.what()) == "Cannot save file " + target);
            CHECK(error.Code() == c.code);
#ifdef _WIN32
            CHECK(!error.Reason().empty()); // the system's own words
#else
            CHECK(error.Reason() == c.posixReason);
#endif
        }
        CHECK(folder.snapshot() == before);
    }
}
