#pragma once
// A temporary folder for the file tests, with its files written and read whole. Paths are
// UTF-8 strings, as the platform layer takes them (on POSIX systems, bytes as they are).

#include <doctest/doctest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace testing {

inline std::filesystem::path NativePath(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Path(const std::filesystem::path& path)
{
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

} // namespace testing

// Lists of names and snapshots shown in failed checks.
template <>
struct doctest::StringMaker<std::vector<std::string>> {
    static doctest::String convert(const std::vector<std::string>& names)
    {
        std::string shown = "{";
        for (const std::string& name : names)
            shown += " \"" + name + "\"";
        return (shown + " }").c_str();
    }
};

template <>
struct doctest::StringMaker<std::map<std::string, std::string>> {
    static doctest::String convert(const std::map<std::string, std::string>& entries)
    {
        std::string shown = "{";
        for (const auto& [name, bytes] : entries)
            shown += " \"" + name + "\": " + std::to_string(bytes.size()) + " bytes";
        return (shown + " }").c_str();
    }
};

class TestFolder {
public:
    TestFolder()
    {
        std::random_device random;
        for (;;) {
            m_root = std::filesystem::temp_directory_path() / ("kelvo-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(m_root))
                return;
        }
    }
    ~TestFolder()
    {
        // What a test locked is unlocked first, so that it can be removed.
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(m_root, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (!it->is_symlink(ignored))
                std::filesystem::permissions(
                    it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(m_root, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    std::string root() const { return testing::Utf8Path(m_root); }
    std::string path(std::string_view name) const { return root() + '/' + std::string(name); }

    std::string write(std::string_view name, std::string_view bytes) const
    {
        const std::string target = path(name);
        std::ofstream file(testing::NativePath(target), std::ios::binary);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        REQUIRE_MESSAGE(file.good(), "cannot write test file " << target);
        return target;
    }

    void makeFolder(std::string_view name) const { std::filesystem::create_directory(testing::NativePath(path(name))); }

    static std::string read(const std::string& path)
    {
        std::ifstream file(testing::NativePath(path), std::ios::binary);
        REQUIRE_MESSAGE(file.good(), "cannot read test file " << path);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    static bool exists(const std::string& path)
    {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(testing::NativePath(path), ignored));
    }

    // Every name in the folder (or the one under it), hidden ones included, so a stray
    // temporary file shows.
    std::vector<std::string> entries(std::string_view folder = {}) const
    {
        std::vector<std::string> names;
        for (const auto& entry :
            std::filesystem::directory_iterator(folder.empty() ? m_root : testing::NativePath(path(folder))))
            names.push_back(testing::Utf8Path(entry.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }

    // What is in the folder and below: every entry by its path from the folder ("sub/a.txt"),
    // with the bytes of each regular file.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root)) {
            const std::u8string name = entry.path().lexically_relative(m_root).generic_u8string();
            entries[std::string(name.begin(), name.end())] = entry.is_regular_file() && !entry.is_symlink()
                ? read(testing::Utf8Path(entry.path()))
                : "<not a file>";
        }
        return entries;
    }

private:
    std::filesystem::path m_root;
};
