#pragma once
// Where a line's bytes can be cut so that the pieces, each decoded by itself, decode to what the
// whole line does: at a place where decoding the whole line starts a character. Found from the
// bytes near the place alone, or back to a place known to start one, never from the line's start.

#include "DocumentFile.h"

#include <QByteArrayView>

namespace kelvo::window {

// A place in (known, bytes.size()] where a character starts, near at: at or one byte before it in
// code page 949, at or up to three bytes after it in UTF-8 (or the end of the bytes). A character
// must start at known, and known + 2 <= at. The rules are the documents' (TextCharacterStarts.h):
// in code page 949 found by a scan back to known at most.
qsizetype CharacterStartNear(QByteArrayView bytes, qsizetype known, qsizetype at, documents::TTextEncoding encoding);

} // namespace kelvo::window
