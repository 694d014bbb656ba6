// What only Windows has: read-only files, files held by another program, the system's own
// paths with backslashes and Korean names, a bare name replaced in the current folder, and a
// save whose program dies midway.

#include "ErrorCode.h"
#include "FileReading.h"
#include "PathParts.h"
#include "Saving.h"
#include "TestFolder.h"

#include <doctest/doctest.h>

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <string>

using namespace kelvo::platform;

namespace {

std::wstring Wide(const std::string& utf8)
{
    return testing::NativePath(utf8).wstring();
}

std::string WithBackslashes(std::string path)
{
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

// Runs this test program again with only the named test case, the environment saying what
// it is to do; gives the child's exit status.
DWORD RunChild(const char* testCase, const std::string& target)
{
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\" --test-case=\"" + Wide(testCase) + L"\"";
    SetEnvironmentVariableW(L"KELVO_TEST_CHILD_TARGET", Wide(target).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    REQUIRE(
        CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
    SetEnvironmentVariableW(L"KELVO_TEST_CHILD_TARGET", nullptr);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return status;
}

constexpr DWORD diedMidway = 71;

} // namespace

TEST_CASE("a read-only target is refused and left as it was")
{
    TestFolder folder;
    const std::string target = folder.write("a.txt", "old");
    REQUIRE(SetFileAttributesW(Wide(target).c_str(), FILE_ATTRIBUTE_READONLY));
    const auto before = folder.snapshot();
    CHECK(
        ErrorCodeOf([&] { SaveThrough(TTemporaryKind::Unnamed, target, TExistingTarget::Replace, "new"); }) == EACCES);
    CHECK(folder.snapshot() == before);
}

TEST_CASE("a target that another program holds without letting others write is refused")
{
    TestFolder folder;
    const std::string target = folder.write("a.txt", "old");
    const HANDLE held = CreateFileW(
        Wide(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(held != INVALID_HANDLE_VALUE);
    const int error
        = ErrorCodeOf([&] { SaveThrough(TTemporaryKind::Unnamed, target, TExistingTarget::Replace, "new"); });
    CloseHandle(held);
    CHECK(error == EACCES);
    CHECK(folder.snapshot() == (std::map<std::string, std::string>{{"a.txt", "old"}}));
}

TEST_CASE("paths with backslashes or slashes and Korean names are written, replaced, read and parted")
{
    TestFolder folder;
    folder.makeFolder("문서");
    const std::string slashed = folder.path("문서/[변환] 소설.txt");
    const std::string target = WithBackslashes(slashed);
    CHECK(FolderPart(target) == WithBackslashes(folder.path("문서")));
    CHECK(FileNamePart(target) == "[변환] 소설.txt");
    const struct {
        std::string path;
        TExistingTarget existing;
    } saves[] = {{target, TExistingTarget::Refuse}, // a drive path: C:\...
        {target, TExistingTarget::Replace}, {slashed, TExistingTarget::Replace},
        {"\\\\?\\" + target, TExistingTarget::Replace},      // the form without a length limit
        {"문서/[변환] 소설.txt", TExistingTarget::Replace}}; // from the folder
    REQUIRE(target.substr(1, 2) == ":\\");
    REQUIRE(SetCurrentDirectoryW(Wide(folder.root()).c_str()));
    for (const auto& save : saves) {
        INFO(save.path);
        const std::string bytes = "\xb0\xa1\x1a\r\n" + save.path;
        SaveThrough(TTemporaryKind::Unnamed, save.path, save.existing, bytes);
        TInputFile file = OpenForReading(TFilePath(save.path));
        CHECK(ReadToEnd(file) == bytes);
    }
    SetCurrentDirectoryW(Wide(folder.root() + "/..").c_str()); // for the folder to be removed
    CHECK(folder.entries("문서") == Entries{"[변환] 소설.txt"});
}

// A name without a folder is in the current folder: its temporary goes there, and the replace
// of an existing file (which makes a file of its own in the target's folder) finds it.
TEST_CASE("a bare name is saved, refused and replaced in the current folder")
{
    TestFolder folder;
    REQUIRE(SetCurrentDirectoryW(Wide(folder.root()).c_str()));
    for (const std::string name : {"a.txt", "변환.txt", "[변환] f0.txt"}) {
        INFO(name);
        SaveThrough(TTemporaryKind::Unnamed, name, TExistingTarget::Refuse, "first");
        const auto before = folder.snapshot();
        CHECK(before.at(name) == "first");
        CHECK(
            ErrorCodeOf([&] { SaveThrough(TTemporaryKind::Unnamed, name, TExistingTarget::Refuse, "new"); }) == EEXIST);
        CHECK(folder.snapshot() == before);
        SaveThrough(TTemporaryKind::Unnamed, name, TExistingTarget::Replace, "\xb0\xa1\x1a\r\n");
        auto after = before;
        after[name] = "\xb0\xa1\x1a\r\n";
        CHECK(folder.snapshot() == after);
    }
    SetCurrentDirectoryW(Wide(folder.root() + "/..").c_str()); // for the folder to be removed
}

TEST_CASE("a save whose program dies midway leaves no temporary behind")
{
    TestFolder folder;
    const std::string target = folder.write("a.txt", "old");
    const auto before = folder.snapshot();
    CHECK(RunChild("the child: a save in progress when its program is ended", target) == diedMidway);
    CHECK(folder.snapshot() == before);
}

TEST_CASE("a save removes the temporaries left over in its folder, never one in use or just made")
{
    TestFolder folder;
    const auto temporary = [&](const char* name, bool old) {
        const HANDLE file = CreateFileW(Wide(folder.path(name)).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
            CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        REQUIRE(file != INVALID_HANDLE_VALUE);
        const FILETIME longAgo{0, 0x01d00000}; // 2014
        if (old)
            REQUIRE(SetFileTime(file, nullptr, nullptr, &longAgo));
        return file;
    };
    CloseHandle(temporary(".kelvo-0badf00d", true));
    CloseHandle(temporary(".kelvo-00c0ffee", false));
    const HANDLE inUse = temporary(".kelvo-0000beef", true);
    CloseHandle(temporary(".kelvo-notebook", true));

    SaveThrough(TTemporaryKind::Unnamed, folder.path("a.txt"), TExistingTarget::Refuse, "new");
    CloseHandle(inUse);
    CHECK(folder.entries() == Entries{".kelvo-0000beef", ".kelvo-00c0ffee", ".kelvo-notebook", "a.txt"});
}

TEST_CASE("the child: a save in progress when its program is ended")
{
    const char* target = std::getenv("KELVO_TEST_CHILD_TARGET");
    if (!target)
        return; // run by the test above only
    TSafeFileWriter file(TFilePath(target), TExistingTarget::Replace);
    file.Write("half of it");
    TerminateProcess(GetCurrentProcess(), diedMidway); // no destructor runs
}
