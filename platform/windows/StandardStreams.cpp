/*
 * Writes to standard output and standard error, choosing the way by what the handle is. Bytes go
 * out as they are, while text for a console is turned into UTF-16 and written in pieces.
 */
#include "StandardStreams.h"

#include "SystemText.h"

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <io.h>

namespace kelvo::platform {

namespace {

HANDLE HandleOf(TStandardStream stream)
{
    return GetStdHandle(stream == TStandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

std::string CannotWrite(TStandardStream stream)
{
    return stream == TStandardStream::Output ? "Cannot write standard output" : "Cannot write standard error";
}

bool IsConsoleHandle(HANDLE handle)
{
    DWORD mode = 0;
    // The mode can be read only from a console, so the call fails for a file or a pipe.
    return GetConsoleMode(handle, &mode) != 0;
}

} // namespace

void WriteBytes(TStandardStream stream, std::string_view bytes)
{
    const HANDLE handle = HandleOf(stream);
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), DWORD(std::min<std::size_t>(bytes.size(), 1 << 30)), &written, nullptr))
            ThrowWindowsError(CannotWrite(stream), GetLastError());
        bytes.remove_prefix(written);
    }
}

void WriteText(TStandardStream stream, std::string_view utf8)
{
    const HANDLE handle = HandleOf(stream);
    // Redirected text stays UTF-8 for whatever reads it; WriteConsoleW would fail on such a
    // handle.
    if (!IsConsoleHandle(handle))
        return WriteBytes(stream, utf8);
    const std::wstring text = WideFromUtf8(utf8);
    std::wstring_view left = text;
    while (!left.empty()) {
        // A console takes a limited amount at once; a surrogate pair stays together.
        std::size_t piece = std::min<std::size_t>(left.size(), 8192);
        // If the 8192nd unit is a high surrogate, 8191 units are written and the pair opens the
        // next piece. The last piece is never shortened, so piece cannot become 0.
        if (piece < left.size() && left[piece - 1] >= 0xD800 && left[piece - 1] <= 0xDBFF)
            --piece;
        DWORD written = 0;
        if (!WriteConsoleW(handle, left.data(), DWORD(piece), &written, nullptr) || written == 0)
            ThrowWindowsError(CannotWrite(stream), GetLastError());
        left.remove_prefix(written);
    }
}

bool IsConsole(TStandardStream stream)
{
    return IsConsoleHandle(HandleOf(stream));
}

void UseBinaryStandardStreams()
{
    // In text mode the C library would write "\n" as "\r\n" and take Ctrl+Z in the input for its
    // end.
    for (FILE* file : {stdin, stdout, stderr})
        _setmode(_fileno(file), _O_BINARY);
}

} // namespace kelvo::platform
