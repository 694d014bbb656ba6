// The file name part and the folder part of a path.

#include "PathParts.h"

#include <QTest>

using namespace kelvo::documents;
using namespace Qt::Literals::StringLiterals;

// Checks FileNamePart and FolderPart against one table of paths. Qt Test calls testParts_data
// first to fill the rows, then testParts once for each row, which fetches the columns by name, so
// the names in both must agree.
class PathPartsTest : public QObject {
    Q_OBJECT

private slots:
    void testParts_data();
    void testParts();
};

void PathPartsTest::testParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folder");

    QTest::newRow("file in a folder") << u"/home/u/a.txt"_s << u"a.txt"_s << u"/home/u"_s;
    QTest::newRow("korean names") << u"/문서/[변환] 소설.txt"_s << u"[변환] 소설.txt"_s << u"/문서"_s;
    // The folder elsewhere loses its last separator; here it keeps it, as an empty folder is what
    // a path without any separator gives.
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
}

QTEST_GUILESS_MAIN(PathPartsTest)
#include "test_path_parts.moc"
