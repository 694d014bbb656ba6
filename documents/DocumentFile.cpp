#include "DocumentFile.h"

#include <QFile>
#include <QSaveFile>

namespace kelvo::documents {

TextDocument LoadDocument(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentError(("Cannot open file " + path).toStdString());
    TextDocument document;
    document.text = file.readAll();
    return document;
}

void SaveDocument(const QString& path, QByteArrayView text, TextFormat)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), text.size()) != text.size()
        || !file.commit())
        throw DocumentError(("Cannot save file " + path).toStdString());
}

} // namespace kelvo::documents
