#pragma once
// A temporary folder for the document tests, with its files written and read whole.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFolder {
public:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString write(const QString& name, QByteArrayView bytes) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size())
            qFatal("cannot write test file %s", qPrintable(file.fileName()));
        return file.fileName();
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read test file %s", qPrintable(path));
        return file.readAll();
    }

    // Every name in the folder, hidden ones included, so a stray temporary file shows.
    QStringList entries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    QTemporaryDir m_dir;
};
