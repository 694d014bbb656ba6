// Loading document files: format by extension with fallback, encodings, error texts.

#include "DocumentFile.h"
#include "ErrorCode.h"
#include "TestFolder.h"
#include "TextEncoding.h"

#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvo::documents;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(kelvo::documents::TextEncoding)

namespace {

TextDocument LoadFrom(const QString& path)
{
    return LoadDocument(FilePath(path.toStdString()));
}

QByteArray Utf16(QStringView text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

} // namespace

class LoadDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void testLoad_data();
    void testLoad();
    void testCannotOpen_data();
    void testCannotOpen();
    void testNameInAnyEncoding();
    void testUnreadableStream();
    void testFileLongerThanItsSize();

private:
    TestFolder m_folder;
};

void LoadDocumentTest::testLoad_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QString>("shown");

    const auto cp949 = TextEncoding::Cp949;
    const auto utf8 = TextEncoding::Utf8;
    const QByteArray mixedBreaks = "\xb0\xa1\r\n\xb3\xaa\r\xb4\xd9\n\n"_ba;
    QTest::newRow("cp949, mixed breaks kept")
        << "a.txt" << mixedBreaks << mixedBreaks << cp949 << false << u"가\r\n나\r다\n\n"_s;
    QTest::newRow("cp949, extended hangul")
        << "a.txt" << "\x8c\x63"_ba << "\x8c\x63"_ba << cp949 << false << u"똠"_s;
    QTest::newRow("utf-8 without mark")
        << "a.txt" << "가\r\n"_ba << "가\r\n"_ba << utf8 << false << u"가\r\n"_s;
    QTest::newRow("utf-8 mark taken off")
        << "a.txt" << "\xef\xbb\xbf가\n"_ba << "가\n"_ba << utf8 << true << u"가\n"_s;
    QTest::newRow("utf-8 mark, invalid rest")
        << "a.txt" << "\xef\xbb\xbf\xff"_ba << "\xff"_ba << utf8 << true << u"\uFFFD"_s;
    QTest::newRow("utf-16 le")
        << "a.txt" << "\xff\xfe"_ba + Utf16(u"가\r\nb", QStringConverter::Utf16LE) << "가\r\nb"_ba
        << utf8 << true << u"가\r\nb"_s;
    QTest::newRow("utf-16 be")
        << "a.txt" << "\xfe\xff"_ba + Utf16(u"가\r\nb", QStringConverter::Utf16BE) << "가\r\nb"_ba
        << utf8 << true << u"가\r\nb"_s;
    QTest::newRow("utf-16, odd last byte")
        << "a.txt" << "\xff\xfe" "a\0b"_ba << "a\xef\xbf\xbd"_ba << utf8 << true << u"a\uFFFD"_s;
    QTest::newRow("nul bytes kept")
        << "a.txt" << "\xb0\xa1\0\xb3\xaa"_ba << "\xb0\xa1\0\xb3\xaa"_ba << cp949 << false
        << u"가\0나"_s;
    QTest::newRow("empty file") << "a.txt" << ""_ba << ""_ba << utf8 << false << u""_s;
    QTest::newRow("no character as U+FFFD")
        << "a.txt" << "a\xb0 b\xb0"_ba << "a\xb0 b\xb0"_ba << cp949 << false << u"a\uFFFD b\uFFFD"_s;
    QTest::newRow("txt holding rtf stays raw")
        << "a.txt" << "{\\rtf1 hi\\par}"_ba << "{\\rtf1 hi\\par}"_ba << utf8 << false
        << u"{\\rtf1 hi\\par}"_s;
    QTest::newRow("rtf holding plain text falls back")
        << "a.rtf" << "\xb0\xa1 plain"_ba << "\xb0\xa1 plain"_ba << cp949 << false << u"가 plain"_s;
    QTest::newRow("truncated rtf falls back")
        << "a.rtf" << "{\\rtf1 abc"_ba << "{\\rtf1 abc"_ba << utf8 << false << u"{\\rtf1 abc"_s;
    QTest::newRow("rtf, text in cp949")
        << "a.rtf" << "{\\rtf1\\ansi\\ansicpg949 \\'b0\\'a1\\par}"_ba << "\xb0\xa1\r\n"_ba << cp949
        << false << u"가\r\n"_s;
    QTest::newRow("rtf, extension in capitals")
        << "A.RTF" << "{\\rtf1 hi}"_ba << "hi"_ba << cp949 << false << u"hi"_s;
    QTest::newRow("rtf, text beyond cp949 as utf-8")
        << "a.rtf" << "{\\rtf1 \\u44032?\\u9731?}"_ba << "가☃"_ba << utf8 << false << u"가☃"_s;
}

void LoadDocumentTest::testLoad()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, text);
    QFETCH(TextEncoding, encoding);
    QFETCH(bool, bom);
    QFETCH(QString, shown);

    const TextDocument document = LoadFrom(m_folder.write(name, file));
    QCOMPARE(document.text, text);
    QCOMPARE(document.format.encoding, encoding);
    QCOMPARE(document.format.utf8Bom, bom);
    QCOMPARE(DecodeText(document.text, document.format.encoding), shown);
}

void LoadDocumentTest::testCannotOpen_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << m_folder.path(u"없는 파일.txt"_s) << u"No such file or directory"_s;
    QTest::newRow("folder") << m_folder.path(u""_s) << u"Is a directory"_s;
    const QString pipe = m_folder.path(u"pipe.txt"_s);
    if (mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0)
        qFatal("cannot make a pipe");
    QTest::newRow("pipe") << pipe << u"not a regular file"_s;
    QTest::newRow("character device") << u"/dev/zero"_s << u"not a regular file"_s;
    QTest::newRow("missing folder") << m_folder.path(u"missing/b.txt"_s) << u"No such file or directory"_s;
    const QString locked = m_folder.write(u"locked.txt"_s, "secret");
    QFile::setPermissions(locked, {});
    QTest::newRow("no permission") << locked << u"Permission denied"_s;
}

void LoadDocumentTest::testCannotOpen()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    if (QTest::currentDataTag() == "no permission"_ba && access(QFile::encodeName(path), R_OK) == 0)
        QSKIP("the super-user may read a file without permissions");

    try {
        LoadFrom(path);
        QFAIL("loading succeeded");
    } catch (const DocumentError& error) {
        QCOMPARE(QString::fromStdString(error.what()), "Cannot open file " + path);
        QCOMPARE(QString::fromStdString(error.Reason()), reason);
    }
}

void LoadDocumentTest::testNameInAnyEncoding()
{
    // "소설.txt" in code page 949, as unpacked from an old archive: no UTF-8 reading of it
    // names the file.
    const QByteArray path = QFile::encodeName(m_folder.path({})) + "/\xbc\xd2\xbc\xb3.txt";
    QFile file;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    file.write("\xb0\xa1");
    file.close();

    const QByteArray text = LoadDocument(FilePath(path.toStdString())).text;
    const bool misnamed = ErrorCodeOf([&] { LoadFrom(QFile::decodeName(path)); }) == ENOENT;
    ::unlink(path.constData()); // Qt could not remove it with the folder
    QCOMPARE(text, "\xb0\xa1"_ba);
    QVERIFY(misnamed);
}

void LoadDocumentTest::testUnreadableStream()
{
    // Opens as a regular file, but reading from its start fails.
    try {
        LoadFrom(u"/proc/self/mem"_s);
        QFAIL("loading succeeded");
    } catch (const DocumentError& error) {
        QCOMPARE(error.what(), "Failed to Load Stream");
    }
}

void LoadDocumentTest::testFileLongerThanItsSize()
{
    // A regular file whose size reads as 0 while it holds text, like a file that grows.
    const QString path = u"/proc/version"_s;
    QCOMPARE(QFileInfo(path).size(), 0);
    const TextDocument document = LoadFrom(path);
    QVERIFY(!document.text.isEmpty());
    QCOMPARE(document.text, TestFolder::read(path));
}

QTEST_GUILESS_MAIN(LoadDocumentTest)
#include "test_load_document.moc"
