// kelvo-convert run as a program, in a temporary folder.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestKelvoConvert : public QObject {
    Q_OBJECT

private slots:
    void init();
    void standardInputToStandardOutput_data();
    void standardInputToStandardOutput();
    void writesNextToEachInput();
    void writesToTheGivenOutput();
    void refusesToReplaceWithoutForce();
    void replacesWithForce();
    void readsAndWritesRichTextByExtension();
    void usageErrorsTouchNothing_data();
    void usageErrorsTouchNothing();
    void badInputAmongGoodOnes_data();
    void badInputAmongGoodOnes();
    void printsVersionAndHelp();

private:
    struct TRun {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    TRun Run(const QStringList& args, const QByteArray& input = {});
    QString PathOf(const QString& name) const { return folder_->filePath(name); }
    void Put(const QString& name, const QByteArray& bytes);
    QByteArray Contents(const QString& name) const;
    QStringList Listing() const;

    std::unique_ptr<QTemporaryDir> folder_;
};

namespace {

const QByteArray paragraphs = "  one\r\n  two\n\n\r\tthree\rfour";
const QStringList allPasses = {"-l", "2", "-t4", "-b", "--join-lines", "--add-space"};
const QByteArray converted = " one two\r\n     three four\r\n";

} // namespace

void TestKelvoConvert::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
}

TestKelvoConvert::TRun TestKelvoConvert::Run(const QStringList& args, const QByteArray& input)
{
    QProcess process;
    process.setWorkingDirectory(folder_->path());
    process.start(QStringLiteral(KELVO_CONVERT), args);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit)
        qFatal("kelvo-convert did not finish");
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

void TestKelvoConvert::Put(const QString& name, const QByteArray& bytes)
{
    QFile file(PathOf(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestKelvoConvert::Contents(const QString& name) const
{
    QFile file(PathOf(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList TestKelvoConvert::Listing() const
{
    return QDir(folder_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

void TestKelvoConvert::standardInputToStandardOutput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");

    const QByteArray notUtf8 = "\xb0\xa1\xff\xfe\r\n\t\x80";
    QTest::newRow("no FILE") << allPasses << paragraphs << converted;
    QTest::newRow("FILE -") << (allPasses + QStringList{"-"}) << paragraphs << converted;
    QTest::newRow("bytes untouched") << QStringList{} << notUtf8 << QByteArray("\xb0\xa1\xff\xfe\r\n\t\x80\r\n");
    QTest::newRow("empty input, no pass") << QStringList{} << QByteArray() << QByteArray();
    QTest::newRow("empty input, joining") << QStringList{"-j"} << QByteArray() << QByteArray("\r\n");
}

void TestKelvoConvert::standardInputToStandardOutput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    const TRun run = Run(args, input);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, output);
    QCOMPARE(Listing(), QStringList());
}

void TestKelvoConvert::writesNextToEachInput()
{
    QVERIFY(QDir(folder_->path()).mkdir("sub"));
    Put("a.txt", paragraphs);
    Put("sub/b", "x\ny");
    const TRun run = Run(allPasses + QStringList{"a.txt", PathOf("sub/b")});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(Contents("[변환] a.txt"), converted);
    QCOMPARE(Contents("sub/[변환] b"), QByteArray(" x y\r\n"));
    QCOMPARE(Contents("a.txt"), paragraphs);
    QCOMPARE(Listing(), (QStringList{"[변환] a.txt", "a.txt", "sub"}));
}

void TestKelvoConvert::writesToTheGivenOutput()
{
    Put("a.txt", paragraphs);
    TRun run = Run(allPasses + QStringList{"-o", "out.txt", "a.txt"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Contents("out.txt"), converted);

    run = Run(allPasses + QStringList{"--output=-", "a.txt"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, converted);

    run = Run(allPasses + QStringList{"-o", "piped.txt"}, paragraphs);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Contents("piped.txt"), converted);
    QCOMPARE(Listing(), (QStringList{"a.txt", "out.txt", "piped.txt"}));
}

void TestKelvoConvert::refusesToReplaceWithoutForce()
{
    Put("a.txt", paragraphs);
    Put("b.txt", "b");
    Put("[변환] a.txt", "old");
    const TRun run = Run(allPasses + QStringList{"a.txt", "b.txt"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray("kelvo-convert: [변환] a.txt: exists; use --force to replace it\n"));
    QCOMPARE(Contents("[변환] a.txt"), QByteArray("old"));
    QCOMPARE(Contents("[변환] b.txt"), QByteArray(" b\r\n"));

    QCOMPARE(Run(allPasses + QStringList{"-o", "b.txt", "a.txt"}).exitCode, 1);
    QCOMPARE(Contents("b.txt"), QByteArray("b"));
}

void TestKelvoConvert::replacesWithForce()
{
    Put("a.txt", paragraphs);
    Put("[변환] a.txt", "old");
    TRun run = Run(allPasses + QStringList{"-f", "a.txt"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Contents("[변환] a.txt"), converted);

    run = Run(allPasses + QStringList{"--force", "-o", "a.txt", "a.txt"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Contents("a.txt"), converted);
    QCOMPARE(Listing(), (QStringList{"[변환] a.txt", "a.txt"}));
}

void TestKelvoConvert::readsAndWritesRichTextByExtension()
{
    Put("doc.rtf", "{\\rtf1\\ansi one\\par two\\par}");
    const TRun run = Run({"-j", "--add-space", "doc.rtf"});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(Contents("[변환] doc.rtf").startsWith("{\\rtf"));
    QCOMPARE(Run({"-j", "--add-space", "-o", "-", "doc.rtf"}).out, QByteArray(" one two\r\n"));

    // Standard input in UTF-8 keeps its characters in a Rich Text Format output ("한글 줄").
    QCOMPARE(Run({"-o", "piped.rtf"}, "\xED\x95\x9C\xEA\xB8\x80 \xEC\xA4\x84\n").exitCode, 0);
    QCOMPARE(Run({"-o", "-", "piped.rtf"}).out, QByteArray("\xC7\xD1\xB1\xDB \xC1\xD9\r\n"));
}

void TestKelvoConvert::usageErrorsTouchNothing_data()
{
    QTest::addColumn<QStringList>("args");

    QTest::newRow("count out of range") << QStringList{"-l", "101", "a.txt"};
    QTest::newRow("count not whole") << QStringList{"--expand-tabs=1.5", "a.txt"};
    QTest::newRow("missing value") << QStringList{"a.txt", "-t"};
    QTest::newRow("unknown option") << QStringList{"a.txt", "--bogus"};
    QTest::newRow("join option without join") << QStringList{"--skip-space-start", "a.txt"};
    QTest::newRow("output with two files") << QStringList{"-o", "out.txt", "a.txt", "a.txt"};
}

void TestKelvoConvert::usageErrorsTouchNothing()
{
    QFETCH(QStringList, args);
    Put("a.txt", paragraphs);
    const TRun run = Run(args, paragraphs);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("kelvo-convert: ") && run.err.contains("--help"), run.err);
    QCOMPARE(Listing(), QStringList{"a.txt"});
}

void TestKelvoConvert::badInputAmongGoodOnes_data()
{
    QTest::addColumn<QString>("bad");

    QTest::newRow("missing") << QStringLiteral("missing.txt");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("not readable") << QStringLiteral("locked.txt");
}

void TestKelvoConvert::badInputAmongGoodOnes()
{
    QFETCH(QString, bad);
    if (bad == "locked.txt" && geteuid() == 0)
        QSKIP("the super-user reads any file");
    Put("a.txt", "a");
    Put("c.txt", "c");
    Put("locked.txt", "x");
    QVERIFY(QFile::setPermissions(PathOf("locked.txt"), {}));
    QVERIFY(QDir(folder_->path()).mkdir("folder"));

    const TRun run = Run({"a.txt", bad, "c.txt"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("kelvo-convert: " + bad.toUtf8() + ": ") && run.err.count('\n') == 1, run.err);
    QCOMPARE(Contents("[변환] a.txt"), QByteArray("a\r\n"));
    QCOMPARE(Contents("[변환] c.txt"), QByteArray("c\r\n"));
    QVERIFY(!QFile::exists(PathOf("[변환] " + bad)));
}

void TestKelvoConvert::printsVersionAndHelp()
{
    TRun run = Run({"--version"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("kelvo-convert 0.5\n"));

    run = Run({"-h"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith("Usage: kelvo-convert [OPTION]... [FILE]..."));
    QCOMPARE(run.err, QByteArray());
}

QTEST_GUILESS_MAIN(TestKelvoConvert)
#include "test_kelvo_convert.moc"
