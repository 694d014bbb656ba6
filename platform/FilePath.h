#pragma once
// A file's path as the operating system takes it. On POSIX systems it is bytes, passed on
// exactly, whatever the locale, so that names in any encoding (code page 949 from old
// archives, say) are opened and written as they are; on Windows it is UTF-8, turned into the
// system's UTF-16 only where a file is opened.

#include <string>
#include <string_view>

namespace kelvo::platform {

class TFilePath {
public:
    TFilePath() = default;
    explicit TFilePath(std::string bytes) : FBytes(std::move(bytes)) {}

    const std::string& Bytes() const { return FBytes; }
    const char* CString() const { return FBytes.c_str(); }
    // For messages, UTF-8; bytes that form no character show as U+FFFD.
    std::string ForMessages() const;

    // The parts of PathParts.h.
    TFilePath FileName() const;
    TFilePath Folder() const;

    bool operator==(const TFilePath&) const = default;

private:
    std::string FBytes;
};

} // namespace kelvo::platform
