// Saving document files: exact bytes, byte-order marks and Rich Text Format by extension.
// How the file is written (refusals, failures, what a replaced file keeps) is the platform
// layer's and tested with it.

#include "DocumentFile.h"
#include "TestFolder.h"

#include <QTest>

using namespace kelvo::documents;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(kelvo::documents::TextEncoding)

namespace {

FilePath At(const QString& path)
{
    return FilePath(path.toStdString());
}

} // namespace

class SaveDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void testWrites_data();
    void testWrites();
    void testRichTextFile_data();
    void testRichTextFile();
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

QTEST_GUILESS_MAIN(SaveDocumentTest)
#include "test_save_document.moc"
