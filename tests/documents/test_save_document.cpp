// Saving document files: exact bytes, Rich Text Format by extension, and refusals and
// failures that leave everything as it was.

#include "DocumentFile.h"
#include "TestFolder.h"

#include <QDirIterator>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace kelvo::documents;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(kelvo::documents::TextEncoding)

namespace {

enum class Obstacle {
    ReadOnlyFile,
    ReadOnlyFolder,
    LinkIntoReadOnlyFolder,
    FolderPath,
    MissingFolder,
    PipeTarget,
};

constexpr QFileDevice::Permissions ReadAndSearch =
    QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::ExeOther;

// What is under the folder: every entry, with the bytes of each regular file.
QMap<QString, QByteArray> Snapshot(const QString& root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries[path] = it.fileInfo().isFile() ? TestFolder::read(path) : "<not a file>";
    }
    return entries;
}

QString Prepare(const TestFolder& folder, Obstacle obstacle)
{
    const QString target = folder.path(u"a.txt"_s);
    switch (obstacle) {
    case Obstacle::ReadOnlyFile:
        folder.write(u"a.txt"_s, "old");
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        return target;
    case Obstacle::ReadOnlyFolder:
        QDir(folder.path({})).mkdir(u"locked"_s);
        QFile::setPermissions(folder.path(u"locked"_s), ReadAndSearch);
        return folder.path(u"locked/a.txt"_s);
    case Obstacle::LinkIntoReadOnlyFolder:
        QDir(folder.path({})).mkdir(u"locked"_s);
        QFile::link(folder.write(u"locked/real.txt"_s, "old"), target);
        QFile::setPermissions(folder.path(u"locked"_s), ReadAndSearch);
        return target;
    case Obstacle::FolderPath:
        QDir(folder.path({})).mkdir(u"a.txt"_s);
        return target;
    case Obstacle::MissingFolder:
        return folder.path(u"missing/a.txt"_s);
    case Obstacle::PipeTarget:
        mkfifo(QFile::encodeName(target).constData(), 0600);
        return target;
    }
    return target;
}

// Files of this process cannot grow beyond the limit while it lasts; writes past it fail
// instead of raising a signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(Obstacle)

class SaveDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void testWrites_data();
    void testWrites();
    void testRichTextFile_data();
    void testRichTextFile();
    void testRefused_data();
    void testRefused();
    void testKeepsPermissions();
    void testFailureMidwayKeepsOldFile();
};

void SaveDocumentTest::testWrites_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QByteArray>("file");

    const auto cp949 = TextEncoding::Cp949;
    const auto utf8 = TextEncoding::Utf8;
    const QByteArray korean = "\xb0\xa1\r\n\r\n\xb3\xaa\r\n"_ba;
    QTest::newRow("cp949 bytes exactly") << false << korean << cp949 << false << korean;
    QTest::newRow("no mark before cp949") << false << korean << cp949 << true << korean;
    QTest::newRow("utf-8 without mark") << false << "가\r\n"_ba << utf8 << false << "가\r\n"_ba;
    QTest::newRow("utf-8 mark written again")
        << false << "가\r\n"_ba << utf8 << true << "\xef\xbb\xbf가\r\n"_ba;
    QTest::newRow("nul bytes kept") << false << "a\0b\r\n"_ba << cp949 << false << "a\0b\r\n"_ba;
    QTest::newRow("empty text, empty file") << false << ""_ba << cp949 << false << ""_ba;
    QTest::newRow("replaces a longer file") << true << "new\r\n"_ba << cp949 << false << "new\r\n"_ba;
    QTest::newRow("empties a file") << true << ""_ba << cp949 << false << ""_ba;
}

void SaveDocumentTest::testWrites()
{
    QFETCH(bool, existing);
    QFETCH(QByteArray, text);
    QFETCH(TextEncoding, encoding);
    QFETCH(bool, bom);
    QFETCH(QByteArray, file);

    TestFolder folder;
    const QString target = folder.path(u"[변환] 문서.txt"_s);
    if (existing)
        folder.write(u"[변환] 문서.txt"_s, "an older and much longer content\r\n");

    SaveDocument(target, text, {encoding, bom});
    QCOMPARE(TestFolder::read(target), file);
    QCOMPARE(folder.entries(), QStringList{u"[변환] 문서.txt"_s});
}

void SaveDocumentTest::testRichTextFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QByteArray>("loadedText");
    QTest::addColumn<TextEncoding>("loadedEncoding");

    const auto cp949 = TextEncoding::Cp949;
    const auto utf8 = TextEncoding::Utf8;
    const QByteArray korean = "\xb0\xa1{}\\\r\n\r\n\xb3\xaa\r\n"_ba;
    QTest::newRow("cp949") << u"a.rtf"_s << korean << cp949 << false << korean << cp949;
    QTest::newRow("extension in capitals") << u"a.RTF"_s << korean << cp949 << false << korean << cp949;
    QTest::newRow("utf-8 beyond cp949, no mark")
        << u"a.rtf"_s << "☃가\r\n"_ba << utf8 << true << "☃가\r\n"_ba << utf8;
    QTest::newRow("utf-8 within cp949 comes back as cp949")
        << u"a.rtf"_s << "가\r\n"_ba << utf8 << false << "\xb0\xa1\r\n"_ba << cp949;
}

void SaveDocumentTest::testRichTextFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(TextEncoding, encoding);
    QFETCH(bool, bom);
    QFETCH(QByteArray, loadedText);
    QFETCH(TextEncoding, loadedEncoding);

    TestFolder folder;
    const QString target = folder.path(name);
    SaveDocument(target, text, {encoding, bom});

    QVERIFY(TestFolder::read(target).startsWith("{\\rtf1"));
    const TextDocument loaded = LoadDocument(target);
    QCOMPARE(loaded.text, loadedText);
    QCOMPARE(loaded.format.encoding, loadedEncoding);
}

void SaveDocumentTest::testRefused_data()
{
    QTest::addColumn<Obstacle>("obstacle");

    QTest::newRow("read-only file") << Obstacle::ReadOnlyFile;
    QTest::newRow("read-only folder") << Obstacle::ReadOnlyFolder;
    QTest::newRow("link into a read-only folder") << Obstacle::LinkIntoReadOnlyFolder;
    QTest::newRow("path names a folder") << Obstacle::FolderPath;
    QTest::newRow("missing folder") << Obstacle::MissingFolder;
    QTest::newRow("pipe") << Obstacle::PipeTarget;
}

void SaveDocumentTest::testRefused()
{
    QFETCH(Obstacle, obstacle);

    TestFolder folder;
    const QString target = Prepare(folder, obstacle);
    const auto before = Snapshot(folder.path({}));

    QVERIFY_THROWS_EXCEPTION(DocumentError, SaveDocument(target, "new", {}));
    QCOMPARE(Snapshot(folder.path({})), before);
}

void SaveDocumentTest::testKeepsPermissions()
{
    TestFolder folder;
    const QString target = folder.write(u"a.txt"_s, "old");
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QFile::setPermissions(target, permissions);

    SaveDocument(target, "new", {});
    QCOMPARE(TestFolder::read(target), "new"_ba);
    const auto modeBits = QFile::permissions(target)
        & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    QCOMPARE(modeBits, permissions);
}

void SaveDocumentTest::testFailureMidwayKeepsOldFile()
{
    TestFolder folder;
    const QString target = folder.write(u"a.txt"_s, "old");
    const auto before = Snapshot(folder.path({}));
    {
        const FileSizeLimit limit(64 * 1024);
        QVERIFY_THROWS_EXCEPTION(DocumentError, SaveDocument(target, QByteArray(1 << 20, 'x'), {}));
    }
    QCOMPARE(Snapshot(folder.path({})), before);
}

QTEST_GUILESS_MAIN(SaveDocumentTest)
#include "test_save_document.moc"
