#pragma once
// Standard output and standard error, written as bytes: never through a text mode that would
// turn LF into CR LF or stop at byte 0x1A.

#include <string_view>

namespace kelvo::platform {

enum class StandardStream { Output, Error };

// Writes all of bytes as they are. Throws DocumentError("Cannot write standard output") with
// the system's reason.
void WriteBytes(StandardStream stream, std::string_view bytes);

// Writes UTF-8 text: a Windows console gets it as characters (in UTF-16, whatever its code
// page), a file or a pipe gets the bytes as they are. Throws as WriteBytes does.
void WriteText(StandardStream stream, std::string_view utf8);

// Whether the stream is a terminal or a console rather than a file or a pipe.
bool IsConsole(StandardStream stream);

// The C library's own standard streams (std::cout, stdio) in binary mode too, where the
// system has another.
void UseBinaryStandardStreams();

} // namespace kelvo::platform
