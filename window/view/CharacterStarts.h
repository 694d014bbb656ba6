#pragma once
// Where a line's bytes can be cut so that the pieces, each decoded by itself, decode to what the
// whole line does: at a place where decoding the whole line starts a character. Found from the
// bytes near the place alone, or back to a place known to start one, never from the line's start.

#include "DocumentFile.h"

#include <QByteArrayView>

namespace kelvo::window {

// A place in (known, bytes.size()] where a character starts, near at: at or one byte before it in
// code page 949, at or up to three bytes after it in UTF-8 (or the end of the bytes). A character
// must start at known, and known + 2 <= at.
//
// Code page 949: a byte below 0x81, or 0xFF, is no lead byte, so it ends a character (alone or as
// its trail); any two bytes of 81-FE form a pair, so in a run of them the pairs count from the
// run's start, found by a scan back to known at most. UTF-8: a byte that is no continuation starts
// a character, and so does a continuation without a byte that is none among the three before it.
qsizetype CharacterStartNear(QByteArrayView bytes, qsizetype known, qsizetype at, documents::TTextEncoding encoding);

} // namespace kelvo::window
