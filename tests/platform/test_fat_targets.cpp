// Saving onto FAT32 and exFAT, as e-book readers' cards are formatted, mounted through FUSE.

#include "FatMount.h"

#include "DocumentError.h"
#include "SafeFileWriter.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using kelvo::platform::TDocumentError;
using kelvo::platform::TExistingTarget;
using kelvo::platform::TFilePath;
using kelvo::platform::TFolderFlushError;
using kelvo::platform::TSafeFileWriter;
using kelvo::platform::TTemporaryKind;

namespace {

const FatKind kinds[] = {FatKind::Fat32, FatKind::ExFat};

// The failure of a save, or none (code 0).
struct Outcome {
    int code = 0;
    std::string reason;
    std::string message;
    bool inPlace = false; // failed only to flush the folder after the rename
};

Outcome Save(const std::string& target, TExistingTarget existing, std::string_view bytes)
{
    try {
        TSafeFileWriter file(TFilePath(target), existing);
        file.Write(bytes);
        file.Commit();
    } catch (const TDocumentError& error) {
        return {error.Code() ? error.Code() : -1, error.Reason(), error.what(),
            dynamic_cast<const TFolderFlushError*>(&error) != nullptr};
    }
    return {};
}

std::string Big(std::size_t size, char fill)
{
    std::string bytes(size, fill);
    for (std::size_t i = 0; i < size; i += 4096)
        bytes[i] = char('0' + i / 4096 % 10); // pages told apart
    return bytes;
}

} // namespace

TEST_CASE("a new name, kept apart from an existing one unless replacing is asked for")
{
    for (const FatKind kind : kinds) {
        FatMount card(kind);
        SKIP_UNMOUNTED(card)
        CAPTURE(std::string(card.KindName()));
        const std::string target = card.Path("book.txt");

        CHECK(Save(target, TExistingTarget::Refuse, "first\r\n").code == 0);
        CHECK(ReadFile(target) == "first\r\n");

        const Outcome refused = Save(target, TExistingTarget::Refuse, "second\r\n");
        CHECK(refused.code == EEXIST);
        CHECK(ReadFile(target) == "first\r\n");

        CHECK(Save(target, TExistingTarget::Replace, "third\r\n").code == 0);
        CHECK(ReadFile(target) == "third\r\n");
        CHECK(Entries(card.Root()) == std::vector<std::string>{"book.txt"});

        // Without a rename that refuses and without hard links, a file that appears while the
        // save is written is still kept.
        const std::string late = card.Path("late.txt");
        int code = 0;
        try {
            TSafeFileWriter file(TFilePath(late), TExistingTarget::Refuse);
            file.Write("mine\r\n");
            WriteFile(late, "theirs\r\n");
            file.Commit();
        } catch (const TDocumentError& error) {
            code = error.Code();
        }
        CHECK(code == EEXIST);
        CHECK(ReadFile(late) == "theirs\r\n");
        CHECK(Entries(card.Root()) == std::vector<std::string>{"book.txt", "late.txt"});
        REQUIRE(unlink(late.c_str()) == 0);

        card.Remount(); // what is on the card, not only in the driver
        CHECK(ReadFile(target) == "third\r\n");
        CHECK(Entries(card.Root()) == std::vector<std::string>{"book.txt"});
    }
}

// The proposal of the window's save dialog. A driver that stores no name outside ASCII
// (fusefat) must refuse it in words, never store another name.
TEST_CASE("the converted document's name with Korean syllables")
{
    const std::string name = "[변환] 소설.txt";
    for (const FatKind kind : kinds) {
        FatMount card(kind);
        SKIP_UNMOUNTED(card)
        CAPTURE(std::string(card.KindName()));
        const Outcome saved = Save(card.Path(name), TExistingTarget::Refuse, "text\r\n");
        if (saved.code == 0) {
            CHECK(Entries(card.Root()) == std::vector<std::string>{name});
            CHECK(ReadFile(card.Path(name)) == "text\r\n");
        } else {
            std::printf("%s refuses %s: %s\n", card.KindName(), name.c_str(), saved.reason.c_str());
            CHECK(saved.reason.find("does not accept the name") != std::string::npos);
            CHECK_MESSAGE(Entries(card.Root()).empty(), Entries(card.Root()).front());
        }
    }
}

TEST_CASE("a name the file system refuses is refused in words that say why, and nothing is left")
{
    struct Case {
        std::string name;
        std::string said; // in the reason
    };
    const Case cases[] = {
        {"a:b.txt", "':'"},
        {"what?.txt", "'?'"},
        {"*.txt", "'*'"},
        {"say \"hi\".txt", "'\"'"},
        {"<b>.txt", "'<'"},
        {"a>b.txt", "'>'"},
        {"a|b.txt", "'|'"},
        {"a\\b.txt", "'\\'"},
        {"ends in a dot.", "dot"},
        {"ends in a space ", "space"},
        {std::string(256, 'n'), "too long"},
    };
    for (const FatKind kind : kinds) {
        FatMount card(kind);
        SKIP_UNMOUNTED(card)
        for (const TExistingTarget existing : {TExistingTarget::Refuse, TExistingTarget::Replace}) {
            for (const Case& test : cases) {
                CAPTURE(std::string(card.KindName()));
                CAPTURE(test.name);
                const Outcome saved = Save(card.Path(test.name), existing, "text\r\n");
                CHECK(saved.code != 0);
                CHECK_MESSAGE(saved.reason.find(test.said) != std::string::npos, saved.reason);
                CHECK(Entries(card.Root()).empty()); // no name changed into another, no temporary
            }
        }
        // The longest name there is room for is taken as it is.
        const std::string longest(255, 'n');
        CHECK(Save(card.Path(longest), TExistingTarget::Refuse, "text\r\n").code == 0);
        CHECK(Entries(card.Root()) == std::vector<std::string>{longest});
    }
}

// The refusal is FAT's and exFAT's only: a POSIX file system takes these names as they are,
// also where the save tries first (named temporaries).
TEST_CASE("names that FAT refuses are saved as they are elsewhere")
{
    char folder[] = "/tmp/kelvo-names-XXXXXX";
    REQUIRE(mkdtemp(folder));
    const std::vector<std::string> names = {"a:b.txt", "ends in a dot.", "ends in a space ", "what?"};
    for (const std::string& name : names) {
        CAPTURE(name);
        TSafeFileWriter file(
            TFilePath(std::string(folder) + '/' + name), TExistingTarget::Refuse, TTemporaryKind::Named);
        file.Write("text\r\n");
        file.Commit();
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    CHECK(Entries(folder) == sorted);
    for (const std::string& name : names)
        unlink((std::string(folder) + '/' + name).c_str());
    rmdir(folder);
}

TEST_CASE("a full card: the message says so, the old file stays, nothing is left")
{
    for (const FatKind kind : kinds) {
        FatMount card(kind, leastFat32Megabytes);
        SKIP_UNMOUNTED(card)
        CAPTURE(std::string(card.KindName()));
        const std::string target = card.Path("book.txt");
        WriteFile(target, "old\r\n");
        card.LeaveFree(256);
        for (const TExistingTarget existing : {TExistingTarget::Replace, TExistingTarget::Refuse}) {
            const std::string other = existing == TExistingTarget::Refuse ? card.Path("new.txt") : target;
            const Outcome saved = Save(other, existing, Big(2 << 20, 'n'));
            CHECK(saved.code == ENOSPC);
            CHECK(saved.reason == "No space left on device");
            CHECK(ReadFile(target) == "old\r\n");
            CHECK(Entries(card.Root()) == std::vector<std::string>{"book.txt", "fill"});
        }
    }
}

// The card pulled while a save writes, flushes or renames: after it is put back, the file is
// the old one or the whole new one, and the message says which it may be.
namespace {

void PullDuringSave(FatKind kind)
{
    std::random_device seed;
    const unsigned start = seed();
    CAPTURE(start);
    std::mt19937 random(start);
    const std::string before = "old\r\n";
    const std::string after = Big(2 << 20, 'n');
    std::chrono::microseconds saveTakes{};
    {
        FatMount card(kind);
        if (!card.IsMounted()) {
            std::printf("skipped on %s: %s\n", card.KindName(), card.WhyNotMounted().c_str());
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        REQUIRE(Save(card.Path("book.txt"), TExistingTarget::Replace, after).code == 0);
        saveTakes = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    }
    for (int round = 0; round < 8; ++round) {
        FatMount card(kind);
        SKIP_UNMOUNTED(card)
        CAPTURE(std::string(card.KindName()));
        const std::string target = card.Path("book.txt");
        WriteFile(target, before);
        card.Remount();
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(0, saveTakes.count())(random));
        std::thread pull([&] {
            std::this_thread::sleep_for(delay);
            card.Pull();
        });
        const Outcome saved = Save(target, TExistingTarget::Replace, after);
        pull.join();
        card.Remount();
        const std::string now = ReadFile(target);
        CAPTURE(delay.count());
        CAPTURE(saved.message);
        CAPTURE(saved.reason);
        CHECK((now == before || now == after));
        // The message says what the file holds: the old content, the new, or (the rename
        // under way when the card went) either.
        const bool saysEither = saved.reason.find("old content or the whole new one") != std::string::npos;
        if (saved.code != 0 && now == after)
            CHECK((saysEither || saved.inPlace));
        if (saved.code != 0 && now == before)
            CHECK((saysEither || saved.reason.find("as it was before") != std::string::npos));
        const std::size_t strays = Entries(card.Root()).size() - 1;
        std::printf("%s pulled after %lld of %lld us: %s; %s, %zu stray\n", card.KindName(), (long long)delay.count(),
            (long long)saveTakes.count(), saved.code ? saved.reason.c_str() : "saved",
            now == before ? "old file" : "new file", strays);
        // What the pull left behind goes with the next save there.
        CHECK(Save(card.Path("other.txt"), TExistingTarget::Refuse, "other\r\n").code == 0);
        CHECK(Entries(card.Root()) == std::vector<std::string>{"book.txt", "other.txt"});
    }
}

} // namespace

// A case for each kind, so that they run as test entries of their own.
TEST_CASE("the card pulled during a save: FAT32")
{
    PullDuringSave(FatKind::Fat32);
}

TEST_CASE("the card pulled during a save: exFAT")
{
    PullDuringSave(FatKind::ExFat);
}
