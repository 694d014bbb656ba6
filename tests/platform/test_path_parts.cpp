// The file name part and the folder part of a path.

#include "FilePath.h"
#include "PathParts.h"

#include <QTest>

using namespace kelvo::documents;
using namespace Qt::Literals::StringLiterals;

class PathPartsTest : public QObject {
    Q_OBJECT

private slots:
    void testParts_data();
    void testParts();
    void testBytesKeptAsTheyAre();
};

void PathPartsTest::testParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folder");

    QTest::newRow("file in a folder") << u"/home/u/a.txt"_s << u"a.txt"_s << u"/home/u"_s;
    QTest::newRow("korean names") << u"/문서/[변환] 소설.txt"_s << u"[변환] 소설.txt"_s << u"/문서"_s;
    QTest::newRow("file in the root folder") << u"/a.txt"_s << u"a.txt"_s << u"/"_s;
    QTest::newRow("no separator") << u"a.txt"_s << u"a.txt"_s << u""_s;
    QTest::newRow("relative") << u"dir/a"_s << u"a"_s << u"dir"_s;
    QTest::newRow("ends in a separator") << u"/home/u/"_s << u""_s << u"/home/u"_s;
    QTest::newRow("backslash is part of a name") << u"/d/a\\b.txt"_s << u"a\\b.txt"_s << u"/d"_s;
    QTest::newRow("empty") << u""_s << u""_s << u""_s;
}

void PathPartsTest::testParts()
{
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    QFETCH(QString, folder);
    QCOMPARE(FileNamePart(path), fileName);
    QCOMPARE(FolderPart(path), folder);
    // The same rule on the bytes of a path.
    const FilePath bytes = FilePath::FromQString(path);
    QCOMPARE(bytes.FileName().ToQString(), fileName);
    QCOMPARE(bytes.Folder().ToQString(), folder);
}

void PathPartsTest::testBytesKeptAsTheyAre()
{
    // "문서/소설.txt" in code page 949: no byte of it reads as a separator, none changes.
    const FilePath path("\xb9\xae\xbc\xad/\xbc\xd2\xbc\xb3.txt"_ba);
    QCOMPARE(path.FileName().Bytes(), "\xbc\xd2\xbc\xb3.txt"_ba);
    QCOMPARE(path.Folder().Bytes(), "\xb9\xae\xbc\xad"_ba);
    QCOMPARE(FilePath::FromQString(path.ToQString()) == path, false); // a QString cannot carry them
}

QTEST_GUILESS_MAIN(PathPartsTest)
#include "test_path_parts.moc"
