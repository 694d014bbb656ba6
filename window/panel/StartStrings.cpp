/*
 * Reads the memo's rows as they are laid out and encodes them for the document. Both functions
 * keep the order, and EncodeStartStrings gives one entry for each line, so an index means the same
 * row in both lists.
 */
#include "panel/StartStrings.h"

#include "DocumentText.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

QStringList ShownLines(const QPlainTextEdit& memo)
{
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(memo.document()->documentLayout());
    QStringList lines;
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
        // Blocks are laid out on demand, and one without a layout would have no rows to read.
        layout->ensureBlockLayout(block);
        const QTextLayout* rows = block.layout();
        for (int i = 0; i < rows->lineCount(); ++i) {
            const QTextLine row = rows->lineAt(i);
            // A row ended by Shift+Enter holds the line separator; it is not part of the text.
            lines << block.text().mid(row.textStart(), row.textLength()).remove(QChar::LineSeparator);
        }
    }
    // Drops one empty row at most: "a" followed by two empty rows gives "a" and one empty entry.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

std::vector<kelvo::TByteString> EncodeStartStrings(const QStringList& lines, kelvo::documents::TTextEncoding encoding)
{
    using namespace kelvo::documents;
    std::vector<kelvo::TByteString> strings;
    strings.reserve(lines.size());
    for (const QString& line : lines)
        strings.push_back(kelvo::window::EncodeExactly(line, encoding).value_or(std::string()));
    return strings;
}
