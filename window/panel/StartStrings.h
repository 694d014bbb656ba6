#pragma once
// The start strings of the joining pass: the lines of the start-string memo as it shows them.

#include "ConvertText.h"
#include "DocumentFile.h"

#include <QStringList>

#include <vector>

class QPlainTextEdit;

// One entry per shown row: a line wrapped at the memo's width gives one entry per piece,
// empty lines give empty entries, and a last line that is empty gives none.
QStringList ShownLines(const QPlainTextEdit& memo);

// Each line in the bytes of the document's encoding. A line that the encoding cannot
// represent cannot start a line of such a document either, so it becomes the empty string,
// which never matches.
std::vector<kelvo::TByteString> EncodeStartStrings(const QStringList& lines, kelvo::documents::TTextEncoding encoding);
