#pragma once
// The system's side of texts on Windows: names in UTF-16, and its own words for an error.

#include <windows.h>

#include <string>
#include <string_view>

namespace kelvo::platform {

// ERROR_DIRECTORY_NOT_SUPPORTED, which mingw-w64's headers lack: what is refused for being a folder.
inline constexpr DWORD ErrorIsFolder = 336;

std::wstring WideFromUtf8(std::string_view utf8);
// A path as the system's functions take it: UTF-16, with '\' for each '/', which some of them
// (ReplaceFileW under Wine) do not take as a separator.
std::wstring SystemPath(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// The errno value closest to a Windows error, for callers that tell failures apart.
int ErrnoFromWindows(DWORD error);

// The system's message for error (FormatMessageW), in UTF-8, without the line break that ends it.
std::string SystemMessage(DWORD error);

// Throws TDocumentError(message) with error's errno value and the system's message.
[[noreturn]] void ThrowWindowsError(const std::string& message, DWORD error);

} // namespace kelvo::platform
