#pragma once
// Standard output and standard error, written as bytes: never through a text mode that would
// turn LF into CR LF or stop at byte 0x1A.

#include <string_view>

namespace kelvo::platform {

enum class TStandardStream { Output, Error };

// Writes all of bytes as they are. Throws TDocumentError("Cannot write standard output") with
// the system's reason.
void WriteBytes(TStandardStream stream, std::string_view bytes);

// Writes UTF-8 text: a Windows console gets it as characters (in UTF-16, whatever its code
// page), a file or a pipe gets the bytes as they are. Throws as WriteBytes does.
void WriteText(TStandardStream stream, std::string_view utf8);

// Whether the stream is a terminal or a console rather than a file or a pipe.
bool IsConsole(TStandardStream stream);

// The C library's own standard streams (std::cout, stdio) in binary mode too, where the
// system has another.
void UseBinaryStandardStreams();

} // namespace kelvo::platform
