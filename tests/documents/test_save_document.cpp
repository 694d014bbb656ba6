// Saving document files: exact bytes, Rich Text Format by extension, and refusals and
// failures (a full disk, a failing flush, a target that appears meanwhile, a signal) that
// leave everything as it was; what a replaced file keeps.

#include "DocumentFile.h"
#include "ErrorCode.h"
#include "SafeFileWriter.h"
#include "SmallDisk.h"
#include "TestFolder.h"

#include <QDirIterator>
#include <QTest>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace kelvo::documents;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(kelvo::documents::TextEncoding)
Q_DECLARE_METATYPE(kelvo::documents::TemporaryKind)

namespace {

// A failing flush cannot be had from a real disk on demand: this definition stands in for
// the C library's in the whole test program and fails while syncFailure holds an errno value.
int syncFailure = 0;
QList<bool> syncedFolders; // for each fsync that went through: was it a folder's

} // namespace

extern "C" int fsync(int fd)
{
    if (syncFailure) {
        errno = syncFailure;
        return -1;
    }
    struct stat status {};
    fstat(fd, &status);
    syncedFolders << S_ISDIR(status.st_mode);
    return int(syscall(SYS_fsync, fd));
}

namespace {

enum class Obstacle {
    ReadOnlyFile,
    ReadOnlyFolder,
    LinkIntoReadOnlyFolder,
    FolderPath,
    MissingFolder,
    PipeTarget,
    ExistingNotToBeReplaced,
};

constexpr QFileDevice::Permissions ReadAndSearch =
    QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::ExeOther;

FilePath At(const QString& path)
{
    return FilePath::FromQString(path);
}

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
    case Obstacle::ExistingNotToBeReplaced:
        folder.write(u"a.txt"_s, "old");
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

void AddKindColumn()
{
    QTest::addColumn<TemporaryKind>("kind");
}

// Each row twice: with an unnamed temporary and with a named one. addRow gets the row with
// its first column, the kind, filled in.
template <class AddRow>
void ForEachKind(const QByteArray& tag, AddRow addRow)
{
    addRow(QTest::newRow((tag + "unnamed temporary").constData()) << TemporaryKind::Unnamed);
    addRow(QTest::newRow((tag + "named temporary").constData()) << TemporaryKind::Named);
}

// The rows of a test that only runs with each kind.
void AddKindRows()
{
    AddKindColumn();
    ForEachKind({}, [](QTestData&) {});
}

void SaveThrough(TemporaryKind kind, const QString& target, ExistingTarget existing, QByteArrayView bytes)
{
    SafeFileWriter file(At(target), existing, kind);
    file.Write(bytes);
    file.Commit();
}

QByteArray Attribute(const QString& path, const char* name)
{
    QByteArray value(256, '\0');
    const ssize_t size = getxattr(QFile::encodeName(path).constData(), name, value.data(), value.size());
    return size < 0 ? QByteArray("<none>") : value.left(size);
}

// user::rw- user:1234:r-- group::r-- mask::r-- other::---, as Linux stores it.
QByteArray AccessControlList()
{
    QByteArray acl;
    const auto add = [&acl](auto value) { acl.append(reinterpret_cast<const char*>(&value), sizeof value); };
    add(quint32(2));
    for (const auto& [tag, permissions, id] : {std::tuple{0x01, 6, ~0u}, {0x02, 4, 1234u}, {0x04, 4, ~0u},
                                               {0x10, 4, ~0u}, {0x20, 0, ~0u}}) {
        add(quint16(tag));
        add(quint16(permissions));
        add(quint32(id));
    }
    return acl;
}

} // namespace

Q_DECLARE_METATYPE(Obstacle)

class SaveDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void testWrites_data();
    void testWrites();
    void testRichTextFile_data();
    void testRichTextFile();
    void testNameInAnyEncoding();
    void testRefused_data();
    void testRefused();
    void testWritesInPieces_data();
    void testWritesInPieces();
    void testAbandonedLeavesNothing_data();
    void testAbandonedLeavesNothing();
    void testFullDisk_data();
    void testFullDisk();
    void testFailureMidwayKeepsOldFile();
    void testFailingFlush_data();
    void testFailingFlush();
    void testTargetAppearingMeanwhile_data();
    void testTargetAppearingMeanwhile();
    void testReplacedFileKeepsWhatItWas_data();
    void testReplacedFileKeepsWhatItWas();
    void testNewFileMode_data();
    void testNewFileMode();
    void testReplacesThroughLink();
    void testLongestName_data();
    void testLongestName();
    void testSignalRemovesTemporary_data();
    void testSignalRemovesTemporary();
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

    SaveDocument(At(target), text, {encoding, bom}, ExistingTarget::Replace);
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
    SaveDocument(At(target), text, {encoding, bom}, ExistingTarget::Refuse);

    QVERIFY(TestFolder::read(target).startsWith("{\\rtf1"));
    const TextDocument loaded = LoadDocument(At(target));
    QCOMPARE(loaded.text, loadedText);
    QCOMPARE(loaded.format.encoding, loadedEncoding);
}

void SaveDocumentTest::testNameInAnyEncoding()
{
    // "[변환] 소설.txt" with the name in code page 949: written under exactly these bytes.
    TestFolder folder;
    const QByteArray target = QFile::encodeName(folder.path({})) + "/[\xba\xaf\xc8\xaf] \xbc\xd2\xbc\xb3.txt";
    SaveDocument(FilePath(target), "text", {}, ExistingTarget::Refuse);
    const QByteArray text = LoadDocument(FilePath(target)).text;
    const bool removed = ::unlink(target.constData()) == 0; // Qt could not remove it with the folder
    QCOMPARE(text, "text"_ba);
    QVERIFY(removed);
    QCOMPARE(folder.entries(), QStringList());
}

void SaveDocumentTest::testRefused_data()
{
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<QString>("reason");

    QTest::newRow("read-only file") << Obstacle::ReadOnlyFile << u"Permission denied"_s;
    QTest::newRow("read-only folder") << Obstacle::ReadOnlyFolder << u"Permission denied"_s;
    QTest::newRow("link into a read-only folder") << Obstacle::LinkIntoReadOnlyFolder << u"Permission denied"_s;
    QTest::newRow("path names a folder") << Obstacle::FolderPath << u"Is a directory"_s;
    QTest::newRow("missing folder") << Obstacle::MissingFolder << u"No such file or directory"_s;
    QTest::newRow("pipe") << Obstacle::PipeTarget << u"not a regular file"_s;
    QTest::newRow("existing, not to be replaced") << Obstacle::ExistingNotToBeReplaced << u"File exists"_s;
}

void SaveDocumentTest::testRefused()
{
    QFETCH(Obstacle, obstacle);
    QFETCH(QString, reason);

    TestFolder folder;
    const QString target = Prepare(folder, obstacle);
    const auto before = Snapshot(folder.path({}));
    const ExistingTarget existing =
        obstacle == Obstacle::ExistingNotToBeReplaced ? ExistingTarget::Refuse : ExistingTarget::Replace;

    try {
        SaveDocument(At(target), "new", {}, existing);
        QFAIL("saving succeeded");
    } catch (const DocumentError& error) {
        QCOMPARE(QString::fromStdString(error.what()), "Cannot save file " + target);
        QCOMPARE(QString::fromStdString(error.Reason()), reason);
    }
    QCOMPARE(Snapshot(folder.path({})), before);
}

void SaveDocumentTest::testWritesInPieces_data()
{
    AddKindRows();
}

void SaveDocumentTest::testWritesInPieces()
{
    QFETCH(TemporaryKind, kind);
    TestFolder folder;
    const QString target = folder.path(u"a.txt"_s);
    SafeFileWriter file(At(target), ExistingTarget::Refuse, kind);
    const QByteArray big(3 << 20, 'b');
    for (QByteArrayView piece : {"first "_ba, ""_ba, big, " last"_ba})
        file.Write(piece);
    QVERIFY(!QFile::exists(target)); // nothing there before the commit
    file.Commit();
    QCOMPARE(TestFolder::read(target), "first " + big + " last");
    QCOMPARE(folder.entries(), QStringList{u"a.txt"_s});
}

void SaveDocumentTest::testAbandonedLeavesNothing_data()
{
    AddKindRows();
}

void SaveDocumentTest::testAbandonedLeavesNothing()
{
    QFETCH(TemporaryKind, kind);
    TestFolder folder;
    const QString target = folder.write(u"a.txt"_s, "old");
    const auto before = Snapshot(folder.path({}));
    {
        SafeFileWriter file(At(target), ExistingTarget::Replace, kind);
        file.Write("new, never committed");
    }
    QCOMPARE(Snapshot(folder.path({})), before);
}

void SaveDocumentTest::testFullDisk_data()
{
    AddKindColumn();
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<int>("freePages");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("fits");

    const qint64 page = SmallDisk::PageSize();
    for (const bool replacing : {true, false}) {
        const QByteArray what = replacing ? "replacing" : "new file";
        const auto rows = [&](QByteArray tag, int freePages, qint64 bytes, bool fits) {
            ForEachKind(what + ", " + tag + ", ", [&](QTestData& row) { row << replacing << freePages << bytes << fits; });
        };
        rows("no room at all", 0, 100, false);
        rows("room for part", 2, 5 * page, false);
        rows("room for all but the last block", 3, 3 * page + 1, false);
        rows("room for exactly all", 3, 3 * page, true);
    }
}

void SaveDocumentTest::testFullDisk()
{
    QFETCH(TemporaryKind, kind);
    QFETCH(bool, replacing);
    QFETCH(int, freePages);
    QFETCH(qint64, bytes);
    QFETCH(bool, fits);

    const SmallDisk disk;
    REQUIRE_SMALL_DISK(disk);
    const QString target = disk.path(u"t.txt"_s);
    if (replacing)
        disk.write(u"t.txt"_s, QByteArray(100 * 1024, 'o'));
    disk.LeaveFree(freePages);
    const auto before = Snapshot(disk.root());

    const QByteArray text(bytes, 'n');
    const auto save = [&] {
        SaveThrough(kind, target, replacing ? ExistingTarget::Replace : ExistingTarget::Refuse, text);
    };
    if (fits) {
        save();
        QCOMPARE(TestFolder::read(target), text);
    } else {
        QCOMPARE(ErrorCodeOf(save), ENOSPC);
        QCOMPARE(Snapshot(disk.root()), before);
    }
}

void SaveDocumentTest::testFailureMidwayKeepsOldFile()
{
    TestFolder folder;
    const QString target = folder.write(u"a.txt"_s, "old");
    const auto before = Snapshot(folder.path({}));
    {
        const FileSizeLimit limit(64 * 1024);
        QVERIFY_THROWS_EXCEPTION(DocumentError, SaveDocument(At(target), QByteArray(1 << 20, 'x'), {},
                                                             ExistingTarget::Replace));
    }
    QCOMPARE(Snapshot(folder.path({})), before);
}

void SaveDocumentTest::testFailingFlush_data()
{
    AddKindRows();
}

void SaveDocumentTest::testFailingFlush()
{
    QFETCH(TemporaryKind, kind);
    TestFolder folder;
    const QString target = folder.write(u"a.txt"_s, "old");
    const auto before = Snapshot(folder.path({}));

    syncFailure = EIO;
    const int error = ErrorCodeOf([&] { SaveThrough(kind, target, ExistingTarget::Replace, "new"); });
    syncFailure = 0;
    QCOMPARE(error, EIO);
    QCOMPARE(Snapshot(folder.path({})), before);

    // When it works: the file reaches the disk, then the folder that now names it.
    syncedFolders.clear();
    SaveThrough(kind, target, ExistingTarget::Replace, "new");
    QCOMPARE(syncedFolders, (QList<bool>{false, true}));
}

void SaveDocumentTest::testTargetAppearingMeanwhile_data()
{
    AddKindRows();
}

void SaveDocumentTest::testTargetAppearingMeanwhile()
{
    QFETCH(TemporaryKind, kind);
    TestFolder folder;
    const QString target = folder.path(u"a.txt"_s);
    SafeFileWriter file(At(target), ExistingTarget::Refuse, kind);
    file.Write("mine");
    folder.write(u"a.txt"_s, "someone else's");

    QCOMPARE(ErrorCodeOf([&] { file.Commit(); }), EEXIST);
    QCOMPARE(Snapshot(folder.path({})), (QMap<QString, QByteArray>{{target, "someone else's"}}));
    QCOMPARE(ErrorCodeOf([&] { file.Write("more"); }), EBADF); // a failed writer stays failed
}

void SaveDocumentTest::testReplacedFileKeepsWhatItWas_data()
{
    AddKindRows();
}

void SaveDocumentTest::testReplacedFileKeepsWhatItWas()
{
    QFETCH(TemporaryKind, kind);
    TestFolder folder;
    const QString target = folder.write(u"a.txt"_s, "old");
    const QByteArray bytes = QFile::encodeName(target);
    QCOMPARE(chmod(bytes.constData(), 02640), 0);
    const bool hasAttribute = setxattr(bytes.constData(), "user.kelvo", "kept", 4, 0) == 0;
    const QByteArray acl = AccessControlList();
    const bool hasAcl = setxattr(bytes.constData(), "system.posix_acl_access", acl.constData(), acl.size(), 0) == 0;
    const bool super = geteuid() == 0;
    if (super)
        QCOMPARE(chown(bytes.constData(), 1234, 5678), 0);
    struct stat old {};
    QCOMPARE(stat(bytes.constData(), &old), 0);

    SaveThrough(kind, target, ExistingTarget::Replace, "new");
    struct stat now {};
    QCOMPARE(stat(bytes.constData(), &now), 0);
    QCOMPARE(TestFolder::read(target), "new"_ba);
    QCOMPARE(now.st_mode, old.st_mode);
    QCOMPARE(now.st_uid, old.st_uid);
    QCOMPARE(now.st_gid, old.st_gid);
    if (hasAttribute)
        QCOMPARE(Attribute(target, "user.kelvo"), "kept"_ba);
    if (hasAcl)
        QCOMPARE(Attribute(target, "system.posix_acl_access"), acl);
    if (!super || !hasAttribute || !hasAcl)
        QSKIP("owner, extended attribute or access control list not all tried: needs the super-user and a "
              "file system with them");
}

void SaveDocumentTest::testNewFileMode_data()
{
    AddKindRows();
}

void SaveDocumentTest::testNewFileMode()
{
    QFETCH(TemporaryKind, kind);
    TestFolder folder;
    const mode_t mask = umask(027);
    SaveThrough(kind, folder.path(u"a.txt"_s), ExistingTarget::Refuse, "new");
    umask(mask);
    struct stat created {};
    QCOMPARE(stat(QFile::encodeName(folder.path(u"a.txt"_s)).constData(), &created), 0);
    QCOMPARE(created.st_mode & 07777, 0640u);
}

void SaveDocumentTest::testReplacesThroughLink()
{
    TestFolder folder;
    QDir(folder.path({})).mkdir(u"real"_s);
    const QString real = folder.write(u"real/a.txt"_s, "old");
    const QString link = folder.path(u"link.txt"_s);
    QVERIFY(QFile::link(real, link));

    QCOMPARE(ErrorCodeOf([&] { SaveDocument(At(link), "new", {}, ExistingTarget::Refuse); }), EEXIST);
    SaveDocument(At(link), "new", {}, ExistingTarget::Replace);
    QCOMPARE(QFileInfo(link).symLinkTarget(), real);
    QCOMPARE(TestFolder::read(real), "new"_ba);
    QCOMPARE(QDir(folder.path(u"real"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"a.txt"_s});
}

void SaveDocumentTest::testLongestName_data()
{
    AddKindRows();
}

void SaveDocumentTest::testLongestName()
{
    QFETCH(TemporaryKind, kind);
    TestFolder folder;
    const QString longest = QString(83, u'가') + u"xa.txt"_s; // 83 × 3 + 6 bytes
    QCOMPARE(QFile::encodeName(longest).size(), NAME_MAX);
    const QString target = folder.write(longest, "old");

    SaveThrough(kind, target, ExistingTarget::Replace, "new");
    QCOMPARE(TestFolder::read(target), "new"_ba);
    QCOMPARE(folder.entries(), QStringList{longest});
}

void SaveDocumentTest::testSignalRemovesTemporary_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void SaveDocumentTest::testSignalRemovesTemporary()
{
    QFETCH(int, signal);
    TestFolder folder;
    const QString target = folder.write(u"a.txt"_s, "old");
    const auto before = Snapshot(folder.path({}));
    const pid_t child = fork();
    if (child == 0) {
        std::signal(signal, SIG_DFL); // as in a program of its own, not under the test's handlers
        SafeFileWriter file(At(target), ExistingTarget::Replace, TemporaryKind::Named);
        file.Write("half of it");
        raise(signal);
        _exit(0); // not reached when the signal ends the program
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == signal, "the signal did not end the program");
    QCOMPARE(Snapshot(folder.path({})), before);
}

QTEST_GUILESS_MAIN(SaveDocumentTest)
#include "test_save_document.moc"
