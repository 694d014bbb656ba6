/*
 * Recognises the null device by name and writes bytes to a C library descriptor by number. Numbers
 * 1 and 2 go to WriteBytes, others to the system handle behind the descriptor.
 */
#include "StreamNames.h"

#include "StandardStreams.h"
#include "SystemText.h"

#include <algorithm>
#include <cctype>
#include <string>

#include <io.h>

namespace kelvo::platform {

// Windows gives its streams no file names.
std::optional<int> StreamNamed(const TFilePath&)
{
    return std::nullopt;
}

bool IsNullDevice(const TFilePath& path)
{
    std::string name = path.Bytes();
    // Case does not matter in the name, so "nul" matches too. The unsigned char parameter keeps
    // negative values from toupper, which is undefined for them.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return name == "NUL" || name == "\\\\.\\NUL";
}

void WriteToStream(int number, std::string_view bytes)
{
    if (number == 1 || number == 2)
        return WriteBytes(number == 1 ? TStandardStream::Output : TStandardStream::Error, bytes);
    const std::string cannotWrite = "Cannot write stream " + std::to_string(number);
    // The handle still belongs to the descriptor, so it is not closed here.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(number));
    if (handle == INVALID_HANDLE_VALUE)
        ThrowWindowsError(cannotWrite, ERROR_INVALID_HANDLE);
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), DWORD(std::min<std::size_t>(bytes.size(), 1 << 30)), &written, nullptr))
            ThrowWindowsError(cannotWrite, GetLastError());
        bytes.remove_prefix(written);
    }
}

} // namespace kelvo::platform
