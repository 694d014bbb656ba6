// kelvo-convert run as a program, in a temporary folder.

#include "ConvertText.h"
#include "InstructionSets.h"
#include "SmallDisk.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Drives the kelvo-convert program from outside, with arguments, standard input and environment,
// and checks its exit code, both output streams and the files it leaves. init gives each data row
// a new folder_, in which Put lays out inputs and Contents and Listing examine the result. Most
// tests go through Run, which is Start, a write and Finish; those that must act while the program
// is running call Start and Finish themselves, and those that need redirections, limits or raw
// bytes in arguments go through RunShell. Exit code 0 is expected of a full success, 1 of a run in
// which something failed, and 2 of a usage error. Outputs are compared as bytes, and folder
// listings include hidden names, so a temporary file left behind fails a test.
class TestKelvoConvert : public QObject {
    Q_OBJECT

private slots:
    void init();
    void standardInputToStandardOutput_data();
    void standardInputToStandardOutput();
    void standardInputTakenAsAFile_data();
    void standardInputTakenAsAFile();
    void streamsReadAsStandardInputIs_data();
    void streamsReadAsStandardInputIs();
    void streamWithoutOutputIsRefused();
    void writesNextToEachInput();
    void writesToTheGivenOutput();
    void writesIntoTheOutputFolder();
    void batchKeepsOrderAndEverySave_data();
    void batchKeepsOrderAndEverySave();
    void batchOutputNamedTwiceAsInTurn();
    void batchReadsEarlierOutputsInTurn_data();
    void batchReadsEarlierOutputsInTurn();
    void batchWithinFewOpenFiles();
    void outputFolderMustExist();
    void refusesToReplaceWithoutForce();
    void replacesWithForce();
    void readsAndWritesRichTextByExtension();
    void writesCharactersByTheSaveRule();
    void usageErrorsTouchNothing_data();
    void usageErrorsTouchNothing();
    void badInputAmongGoodOnes_data();
    void badInputAmongGoodOnes();
    void fullDiskFailsAndKeepsTheFile_data();
    void fullDiskFailsAndKeepsTheFile();
    void fullDiskOnStandardOutputFails();
    void failureMidwayLeavesNoOutput_data();
    void failureMidwayLeavesNoOutput();
    void failingFlushFailsAndKeepsTheFile_data();
    void failingFlushFailsAndKeepsTheFile();
    void failingFolderFlushSaysTheFileIsSaved();
    void outputAppearingMeanwhileIsKept();
    void streamNamesWriteToTheStream_data();
    void streamNamesWriteToTheStream();
    void nullDeviceTakesTheOutput();
    void danglingLinkIsNamedAsSuch();
    void richTextReadErrorSaysCannotRead();
    void namesAreBytes();
    void namesWithControlCharactersAreQuoted();
    void startStringsInEachInputsEncoding_data();
    void startStringsInEachInputsEncoding();
    void startStringAnEncodingCannotHold();
    void startStringThatIsNoTextIsBytes();
    void startStringInALegacyLocale();
    void warnsOfNulByte_data();
    void warnsOfNulByte();
    void longInputsConvertAsAWhole_data();
    void longInputsConvertAsAWhole();
    void encodingToldPastALongFirstLine();
    void encodingToldByTheWholeInput();
    void printsVersionAndHelp();

private:
    // The exit code starts at -1, which no finished run gives, so a TRun that was never filled in
    // cannot pass for a success.
    struct TRun {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    // The environment entries have the form NAME=value and are added to the test's own environment
    // for this one run.
    TRun Run(const QStringList& args, const QByteArray& input = {}, const QStringList& environment = {});
    // The program started with standard input left open, for Finish to close.
    std::unique_ptr<QProcess> Start(const QStringList& args, const QStringList& environment = {});
    static TRun Finish(QProcess& process);
    // A command line for /bin/sh, run in the folder; $KELVO is kelvo-convert.
    TRun RunShell(const QString& script);
    // The result is an absolute path, so it names the same file for the test, whose working
    // directory is elsewhere, and for the program, which runs in the folder.
    QString PathOf(const QString& name) const { return folder_->filePath(name); }
    void Put(const QString& name, const QByteArray& bytes);
    // A file that cannot be opened gives the text "<missing>", so that an absent file and an empty
    // one compare differently.
    QByteArray Contents(const QString& name) const;
    QStringList Listing() const;

    // Relative names in the program's arguments are resolved here, because Start and RunShell make
    // this folder the working directory. Deleting the object deletes the folder with its contents.
    std::unique_ptr<QTemporaryDir> folder_;
};

using namespace Qt::Literals::StringLiterals;

namespace {

// Waits (a few seconds at most) until the process is blocked reading its standard input,
// as the kernel's wait channel shows.
void WaitUntilReadingInput(const QProcess& process)
{
    // The path is built from the process id, so the process must have been started, which Start
    // has waited for.
    QFile channel(QStringLiteral("/proc/%1/wchan").arg(process.processId()));
    // 500 tries with 10 ms between them make about five seconds. Running out of tries is not
    // reported: the caller goes on either way.
    for (int tries = 0; tries < 500; ++tries) {
        // The file is opened anew on each try to get the current state. The name is looked for as
        // a part of the text, so a longer kernel function name that contains it counts too.
        if (channel.open(QIODevice::ReadOnly) && channel.readAll().contains("pipe_read"))
            return;
        // A QFile that is still open refuses another open, so without this each later try would
        // fail.
        channel.close();
        QTest::qSleep(10);
    }
}

// A named pipe opened for writing once the process has opened it for reading (a few seconds
// at most, not for ever when the process does not); -1 when it did not.
int OpenPipeToReader(const QByteArray& pipe, QProcess& process)
{
    for (int tries = 0; tries < 500; ++tries) {
        // Without O_NONBLOCK this open would block until a reader comes, for ever if the process
        // never opens the pipe. With it the open fails at once while there is no reader, and the
        // loop tries again.
        const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            fcntl(fd, F_SETFL, 0); // the writes are to wait for the reader
            return fd;
        }
        // This is both the pause between tries and the way out: it waits up to 10 ms, and returns
        // true early if the process ends, after which no reader can come.
        if (process.waitForFinished(10))
            break;
    }
    return -1;
}

// A word for /bin/sh that stands for exactly these bytes, whatever they are.
QString ShellBytes(const QByteArray& bytes)
{
    // Each byte becomes a backslash and three octal digits, for example 0xb0 becomes \260. The
    // word is thus plain ASCII and passes unchanged through the conversion of the script to the
    // shell's arguments. The fixed three digits keep a digit that follows from being taken into
    // the escape, and the cast keeps a negative char from being printed as a large number.
    QString escaped;
    for (const char byte : bytes)
        escaped += QString::asprintf("\\%03o", unsigned(static_cast<unsigned char>(byte)));
    return "\"$(printf '" + escaped + "')\"";
}

// The names in a folder as bytes (a QDir drops or changes those that are not UTF-8).
QByteArrayList NamesIn(const QByteArray& folder)
{
    // A folder that cannot be opened gives an empty list, as the loop then sees a null entry at
    // once.
    QByteArrayList names;
    DIR* dir = opendir(folder.constData());
    while (const dirent* entry = dir ? readdir(dir) : nullptr) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names << entry->d_name;
    }
    if (dir)
        closedir(dir);
    // readdir gives names in no particular order. Sorting by byte value lets callers compare with
    // a fixed list, in which "[" (0x5b) comes before the bytes of a Korean name (0x80 and up).
    std::sort(names.begin(), names.end());
    return names;
}

// The file is opened by descriptor, since a QString path cannot carry bytes that are not UTF-8.
// AutoCloseHandle hands the descriptor to the QFile, which closes it on return. The answer for a
// missing file is the same as that of Contents.
QByteArray ReadBytesPath(const QByteArray& path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<missing>";
    return file.readAll();
}

// Display columns of a line: Hangul takes two.
int Columns(QStringView line)
{
    // A line such as "가 a" counts 2 + 1 + 1 = 4 columns. The two ranges are the Hangul Jamo and
    // the composed Hangul syllables; other characters count as one.
    int columns = 0;
    for (const QChar c : line)
        columns += (c.unicode() >= 0x1100 && c.unicode() <= 0x11FF) || (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3)
            ? 2
            : 1;
    return columns;
}

// LC_ALL overrides the other locale variables, so the program takes its arguments as UTF-8
// whatever locale the tests run in. Tests that pass a Korean start string need this.
const QStringList utf8Locale = {"LC_ALL=C.UTF-8"};
// "가나", "한글 둘", "다라": the middle line begins with 한글.
const QByteArray hangulLinesUtf8
    = "\xea\xb0\x80\xeb\x82\x98\n\xed\x95\x9c\xea\xb8\x80 \xeb\x91\x98\n\xeb\x8b\xa4\xeb\x9d\xbc\n";
// The same three lines as hangulLinesUtf8, in code page 949, so that the two can be given to the
// same options and compared line by line.
const QByteArray hangulLinesCp949 = "\xb0\xa1\xb3\xaa\n\xc7\xd1\xb1\xdb \xb5\xd1\n\xb4\xd9\xb6\xf3\n";

// The text mixes the three line ends CR LF, LF and CR, has indents of spaces and of a tab, has
// empty lines between two paragraphs, and ends without a line break.
const QByteArray paragraphs = "  one\r\n  two\n\n\r\tthree\rfour";
// The same settings are written out again as TConvertOptions in longInputsConvertAsAWhole and as
// shell words in batchWithinFewOpenFiles and namesAreBytes. A change here has to be made there
// too.
const QStringList allPasses = {"-l", "2", "-t4", "-b", "--join-lines", "--add-space"};
// This is what allPasses makes of paragraphs. "-l 2" takes the two spaces off "one" and "two",
// which are joined as " one two" with one space added in front. In the second paragraph the tab
// gives four spaces and the added one makes five. The open last line gets its CR LF.
const QByteArray converted = " one two\r\n     three four\r\n";

} // namespace

// Qt Test calls this before each test function, and before each row of one that has data.
// Assigning the new folder deletes the one before it, so no row sees the files of another.
void TestKelvoConvert::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
}

// The input is only queued by write; it is sent while Finish waits. The process collects the
// program's output during the same wait, so an input of megabytes does not block on a full pipe in
// either direction.
TestKelvoConvert::TRun TestKelvoConvert::Run(
    const QStringList& args, const QByteArray& input, const QStringList& environment)
{
    const std::unique_ptr<QProcess> process = Start(args, environment);
    process->write(input);
    return Finish(*process);
}

// The caller owns the process and has to end it with Finish, which closes its standard input; a
// program that reads to the end of its input would otherwise go on waiting.
std::unique_ptr<QProcess> TestKelvoConvert::Start(const QStringList& args, const QStringList& environment)
{
    auto process = std::make_unique<QProcess>();
    process->setWorkingDirectory(folder_->path());
    // The extra entries come after the system's, and for a name given twice the later entry is
    // used, so LC_ALL or LD_PRELOAD from a test replaces one already set.
    process->setEnvironment(QProcess::systemEnvironment() + environment);
    process->start(QStringLiteral(KELVO_CONVERT), args);
    // qFatal ends the whole test program. QVERIFY cannot stand here, because it returns without a
    // value and this function has to return one.
    if (!process->waitForStarted())
        qFatal("kelvo-convert did not start");
    return process;
}

// Closing the write channel gives the program the end of its input once all queued bytes are sent.
// The process must not already be known to have finished: waitForFinished would then return false
// and end in qFatal. A crash of the program ends there too, so an exit code in a TRun is always
// that of a normal exit.
TestKelvoConvert::TRun TestKelvoConvert::Finish(QProcess& process)
{
    process.closeWriteChannel();
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit)
        qFatal("kelvo-convert did not finish");
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The program's path reaches the script through the variable, so scripts write "$KELVO" in quotes
// and need no care for what the path contains. Standard input is closed at once, so a command
// reading it without a redirection finds it empty. The exit code is the shell's, which is that of
// the last command it ran.
TestKelvoConvert::TRun TestKelvoConvert::RunShell(const QString& script)
{
    QProcess shell;
    shell.setWorkingDirectory(folder_->path());
    shell.setEnvironment(QProcess::systemEnvironment() + QStringList{"KELVO=" KELVO_CONVERT});
    shell.start("/bin/sh", {"-c", script});
    shell.closeWriteChannel();
    if (!shell.waitForFinished() || shell.exitStatus() != QProcess::NormalExit)
        qFatal("the shell did not finish");
    return {shell.exitCode(), shell.readAllStandardOutput(), shell.readAllStandardError()};
}

// An existing file is emptied and rewritten, and a folder in the name must already exist. A
// failing check returns from Put only: the test is marked as failed, but its remaining lines still
// run.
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

// The names come sorted, with "[변환] a.txt" before "a.txt", and expected lists have to be in that
// order. Folders and hidden files are listed, but a link to nothing is not, for which
// danglingLinkIsNamedAsSuch uses NamesIn.
QStringList TestKelvoConvert::Listing() const
{
    return QDir(folder_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

void TestKelvoConvert::standardInputToStandardOutput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");

    // These bytes are not valid UTF-8 and hold a CR LF, a tab and an open last line. With no pass
    // asked for, the output is to be the same bytes, with only a CR LF after the last line.
    const QByteArray notUtf8 = "\xb0\xa1\xff\xfe\r\n\t\x80";
    QTest::newRow("no FILE") << allPasses << paragraphs << converted;
    QTest::newRow("FILE -") << (allPasses + QStringList{"-"}) << paragraphs << converted;
    QTest::newRow("bytes untouched") << QStringList{} << notUtf8 << QByteArray("\xb0\xa1\xff\xfe\r\n\t\x80\r\n");
    // An empty input stays empty without a pass, while joining makes one empty line of it, as the
    // next row shows.
    QTest::newRow("empty input, no pass") << QStringList{} << QByteArray() << QByteArray();
    QTest::newRow("empty input, joining") << QStringList{"-j"} << QByteArray() << QByteArray("\r\n");
}

void TestKelvoConvert::standardInputToStandardOutput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    const TRun run = Run(args, input);
    // The error text is compared first: a failed comparison leaves the test, and the message tells
    // more than a bare exit code would.
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, output);
    // Nothing may be written to the folder when both ends are streams.
    QCOMPARE(Listing(), QStringList());
}

void TestKelvoConvert::standardInputTakenAsAFile_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output"); // after the mark
    QTest::addColumn<QByteArray>("mark");   // in front of the output, in a file and on standard output

    // With "-j --add-space" the two lines become one, with a space in front and a space between,
    // which is the text in joined.
    const QString lines = u"가나다\r\n라마바\r\n"_s;
    const QByteArray joined = u" 가나다 라마바\r\n"_s.toUtf8();
    // QStringEncoder writes no byte order mark unless asked to, so the rows that need a mark put
    // it in front by hand.
    const auto utf16
        = [&](QStringConverter::Encoding byteOrder) { return QByteArray(QStringEncoder(byteOrder).encode(lines)); };
    // UTF-16 is read as characters, which are written in code page 949.
    const QByteArray joinedCp949(" \xb0\xa1\xb3\xaa\xb4\xd9 \xb6\xf3\xb8\xb6\xb9\xd9\r\n");
    QTest::newRow("UTF-16 LE with a mark")
        << "\xff\xfe" + utf16(QStringConverter::Utf16LE) << joinedCp949 << QByteArray();
    QTest::newRow("UTF-16 BE with a mark")
        << "\xfe\xff" + utf16(QStringConverter::Utf16BE) << joinedCp949 << QByteArray();
    // There is no mark here, so the program has to tell UTF-16 from the bytes themselves.
    QTest::newRow("UTF-16 LE without a mark") << utf16(QStringConverter::Utf16LE) << joinedCp949 << QByteArray();
    // A UTF-8 mark is kept and stays in front of the output. The UTF-16 rows expect none, since
    // their output is in code page 949.
    QTest::newRow("UTF-8 with a mark") << "\xef\xbb\xbf" + lines.toUtf8() << joined << QByteArray("\xef\xbb\xbf");
    QTest::newRow("code page 949") << QByteArray("\xb0\xa1\xb3\xaa\xb4\xd9\r\n\xb6\xf3\r\n")
                                   << QByteArray(" \xb0\xa1\xb3\xaa\xb4\xd9 \xb6\xf3\r\n") << QByteArray();
}

// Standard input, a pipe or a redirected file, gives the bytes the same input gives as a FILE.
void TestKelvoConvert::standardInputTakenAsAFile()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, mark);
    Put("in.txt", input);
    const QStringList join = {"-j", "--add-space"};
    // "-o -" sends the conversion of a named file to standard output, which makes it comparable
    // with the runs below that read standard input.
    const TRun file = Run(join + QStringList{"-o", "-", "in.txt"});
    QCOMPARE(file.err, QByteArray());
    QCOMPARE(file.out, mark + output);
    const TRun piped = Run(join, input);
    QCOMPARE(piped.err, QByteArray());
    QCOMPARE(piped.exitCode, 0);
    QCOMPARE(piped.out, mark + output);
    // Here standard input is a regular file, whereas Run gives the program a pipe.
    const TRun redirected = RunShell("\"$KELVO\" -j --add-space < in.txt");
    QCOMPARE(redirected.err, QByteArray());
    QCOMPARE(redirected.out, mark + output);

    // The same comparison for an output written to a file; "-" names standard input explicitly in
    // the second run.
    QCOMPARE(Run(join + QStringList{"-o", "from-file.txt", "in.txt"}).exitCode, 0);
    QCOMPARE(Run(join + QStringList{"-o", "from-pipe.txt", "-"}, input).exitCode, 0);
    QCOMPARE(Contents("from-file.txt"), mark + output);
    QCOMPARE(Contents("from-pipe.txt"), mark + output);
}

void TestKelvoConvert::streamsReadAsStandardInputIs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("input");

    const QByteArray utf16 = QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(u"가나다\r\n라마바\r\n"_s));
    QTest::newRow("named pipe, UTF-16") << u"pipe"_s << "\xff\xfe" + utf16;
    QTest::newRow("named pipe, UTF-8 with a mark") << u"pipe"_s << "\xef\xbb\xbf" + u"가나\r\n다\r\n"_s.toUtf8();
    QTest::newRow("named pipe, code page 949") << u"pipe"_s << paragraphs;
    // The test gives /dev/stdin its bytes through the process's ordinary standard input, so this
    // row needs no writer of its own.
    QTest::newRow("/dev/stdin, UTF-16") << u"/dev/stdin"_s << utf16;
    QTest::newRow("/dev/null") << u"/dev/null"_s << QByteArray();
}

// A FILE that is a pipe or a character device is read as standard input is, not refused.
void TestKelvoConvert::streamsReadAsStandardInputIs()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, input);
    const QStringList join = {"-j", "--add-space"};
    // The reference is the same input given on standard input, once to standard output here and
    // once to expected.txt below.
    const TRun expected = Run(join, input);
    QCOMPARE(expected.exitCode, 0);
    Run(join + QStringList{"-o", "expected.txt"}, input);
    const QByteArray pipe = QFile::encodeName(PathOf("pipe"));
    // The pipe is made for every row, also for those that read a device and leave it unused.
    QCOMPARE(mkfifo(pipe.constData(), 0600), 0);

    for (const QString& output : {u"-"_s, u"out.txt"_s}) {
        // The program is started before the pipe is opened for writing, because OpenPipeToReader
        // succeeds only when a reader is there.
        const std::unique_ptr<QProcess> process = Start(join + QStringList{"-o", output, file});
        if (file == "pipe") { // the program waits for this writer
            const int fd = OpenPipeToReader(pipe, *process);
            QVERIFY2(fd >= 0, "the program did not open the pipe");
            // The descriptor is blocking again by now, so the whole input goes out in one call.
            // The close after it is what gives the program the end of the input.
            QCOMPARE(::write(fd, input.constData(), std::size_t(input.size())), input.size());
            ::close(fd);
        } else {
            process->write(input);
        }
        const TRun run = Finish(*process);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        // With "-o out.txt" nothing may appear on standard output; that file is compared after the
        // loop.
        QCOMPARE(run.out, output == "-" ? expected.out : QByteArray());
    }
    QCOMPARE(Contents("out.txt"), Contents("expected.txt"));
}

// A pipe or a device has no folder to write "[변환] NAME" into: without -o nothing is written.
void TestKelvoConvert::streamWithoutOutputIsRefused()
{
    const QByteArray pipe = QFile::encodeName(PathOf("pipe"));
    QCOMPARE(mkfifo(pipe.constData(), 0600), 0);
    // No writer ever opens the pipe, so a program that opened it and waited for one would hang
    // until Finish gives up. The refusal has to come without such a wait.
    for (const QString& file : {u"/dev/null"_s, PathOf("pipe")}) {
        const TRun run = Run({"-j", file});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err,
            "kelvo-convert: " + QFile::encodeName(file)
                + ": not a regular file, so no output is named after it; give one with -o\n");
    }
    // The output would have been named after the input in the input's own folder, which for
    // /dev/null is /dev.
    QVERIFY(!QFileInfo::exists(u"/dev/[변환] null"_s));
    QVERIFY(!QFileInfo::exists(PathOf("[변환] pipe")));
}

void TestKelvoConvert::writesNextToEachInput()
{
    QVERIFY(QDir(folder_->path()).mkdir("sub"));
    Put("a.txt", paragraphs);
    Put("sub/b", "x\ny");
    // The second input is given by its full path in another folder, which shows that the output
    // goes next to the input and not into the working directory.
    const TRun run = Run(allPasses + QStringList{"a.txt", PathOf("sub/b")});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(Contents("[변환] a.txt"), converted);
    // "x\ny" has no indent, tab or empty line, so only the joining and the added space show: " x
    // y" and CR LF.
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

    // With no FILE the input is standard input, and -o applies to it as well.
    run = Run(allPasses + QStringList{"-o", "piped.txt"}, paragraphs);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Contents("piped.txt"), converted);
    QCOMPARE(Listing(), (QStringList{"a.txt", "out.txt", "piped.txt"}));
}

void TestKelvoConvert::writesIntoTheOutputFolder()
{
    QDir folder(folder_->path());
    QVERIFY(folder.mkdir("sub") && folder.mkdir("out"));
    Put("a.txt", paragraphs);
    Put("sub/b", "x\ny");
    // The output of the second input is already there, so one input of this run succeeds and one
    // is refused. The exit code is 1 although the first was saved.
    Put("out/[변환] b", "old");
    TRun run = Run(allPasses + QStringList{"-d", "out", "a.txt", PathOf("sub/b")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray("kelvo-convert: out/[변환] b: exists; use --force to replace it\n"));
    QCOMPARE(Contents("out/[변환] a.txt"), converted);
    QCOMPARE(Contents("out/[변환] b"), QByteArray("old"));

    // Only the refused input is run again, now with force. The folder is given with a slash at its
    // end, which must make no difference.
    run = Run(allPasses + QStringList{"-f", "--output-dir=out/", PathOf("sub/b")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Contents("out/[변환] b"), QByteArray(" x y\r\n"));
    QCOMPARE(QDir(PathOf("out")).entryList(QDir::Files | QDir::Hidden), (QStringList{"[변환] a.txt", "[변환] b"}));
    // With an output folder nothing is written next to the input.
    QCOMPARE(QDir(PathOf("sub")).entryList(QDir::Files | QDir::Hidden), QStringList{"b"});

    run = Run(allPasses + QStringList{"-d", "out"}, paragraphs); // standard input still goes to standard output
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, converted);
}

void TestKelvoConvert::batchKeepsOrderAndEverySave_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::newRow("saved") << QStringList{};
    // LD_PRELOAD makes the dynamic linker load the given library ahead of the others, so its
    // functions take the place of those the program would call. The string is joined from two
    // adjacent literals, so FAILING_SYNC has to be a string literal.
    QTest::newRow("every flush failing") << QStringList{"LD_PRELOAD=" FAILING_SYNC};
}

// Hundreds of small files, several groups of them, some failing among them: each output is
// that file's own conversion, the messages come in the order of the inputs, and with
// flushes failing nothing is put in place and no temporary stays.
void TestKelvoConvert::batchKeepsOrderAndEverySave()
{
    QFETCH(QStringList, environment);
    // The only row with an environment is the one with failing flushes, so the row needs no column
    // of its own for this.
    const bool flushesFail = !environment.isEmpty();
    QVERIFY(QDir(folder_->path()).mkdir("out"));
    QStringList args = allPasses + QStringList{"-d", "out"};
    QByteArray expectedErr;
    QStringList expectedOutputs;
    // The inputs fall into kinds by number. Remainder 5 of 97 (5, 102, 199, 296) is missing,
    // remainder 7 of 101 (7, 108, 209) holds a NUL byte, and 150 has its output in place already.
    // No number is of two kinds.
    for (int i = 0; i < 300; ++i) {
        const QString name = QString::asprintf("f%03d.txt", i);
        args << name;
        if (i % 97 == 5) { // missing
            expectedErr += "kelvo-convert: " + name.toUtf8() + ": cannot open: No such file or directory\n";
            continue;
        }
        // The length is given because the bytes hold a NUL, at offset 7 after "one\ntwo". The
        // other files end in their own number, such as "four12", so outputs swapped between files
        // would differ from what is expected.
        Put(name, i % 101 == 7 ? QByteArray("one\ntwo\0x", 9) : paragraphs + QByteArray::number(i));
        if (i % 101 == 7)
            expectedErr += "kelvo-convert: " + name.toUtf8()
                + ": warning: NUL byte at offset 7 of the text; nothing from "
                  "there on is converted\n";
        // Number 150 expects its refusal in both rows, since its output exists before the run and
        // force is not given.
        if (i == 150) {
            Put("out/[변환] " + name, "old");
            expectedErr += "kelvo-convert: out/[변환] " + name.toUtf8() + ": exists; use --force to replace it\n";
            continue;
        }
        // This comes after the NUL warning, so for a file with both messages the warning is
        // expected first.
        if (flushesFail)
            expectedErr += "kelvo-convert: out/[변환] " + name.toUtf8()
                + ": cannot save: Input/output error; the file is as it was before the save\n";
        else
            expectedOutputs << "[변환] " + name;
    }
    const TRun run = Run(args, {}, environment);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, expectedErr);
    QCOMPARE(Contents("out/[변환] f150.txt"), QByteArray("old"));
    // The default sorting is by name, and the three-digit numbers make that the order in which
    // expectedOutputs was filled.
    QStringList listing = QDir(PathOf("out")).entryList(QDir::Files | QDir::Hidden);
    listing.removeOne("[변환] f150.txt");
    QCOMPARE(listing, expectedOutputs);
    // Each output is compared with a run of its input alone. mid(5) takes off the five characters
    // of "[변환] " to get the input's name back. When flushes fail the list is empty and nothing is
    // compared.
    for (const QString& output : expectedOutputs)
        QCOMPARE(Contents("out/" + output), Run(QStringList{"-o", "-"} + allPasses + QStringList{output.mid(5)}).out);
}

// Two inputs of one name into one folder: the second finds the first's output there, as it
// would converted alone after it (no conversion, so no warning of its own, without --force;
// the second's output with it).
void TestKelvoConvert::batchOutputNamedTwiceAsInTurn()
{
    QDir folder(folder_->path());
    QVERIFY(folder.mkdir("a") && folder.mkdir("b") && folder.mkdir("out"));
    Put("a/x.txt", paragraphs);
    Put("b/x.txt", QByteArray("one\ntwo\0x", 9));
    // The first input is given again as the third. It meets its own earlier output, so two
    // refusals are expected, and the content stays that of the first conversion.
    const QStringList inputs{"a/x.txt", "b/x.txt", "a/x.txt"};
    TRun run = Run(allPasses + QStringList{"-d", "out"} + inputs);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err,
        QByteArray("kelvo-convert: out/[변환] x.txt: exists; use --force to replace it\n"
                   "kelvo-convert: out/[변환] x.txt: exists; use --force to replace it\n"));
    QCOMPARE(Contents("out/[변환] x.txt"), converted);

    // With force the second input replaces the output of the first. It is now really converted, so
    // its NUL warning appears.
    run = Run(allPasses + QStringList{"-f", "-d", "out"} + inputs.mid(0, 2));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err,
        QByteArray("kelvo-convert: b/x.txt: warning: NUL byte at offset 7 of the text; nothing from "
                   "there on is converted\n"));
    QCOMPARE(Contents("out/[변환] x.txt"), Run(allPasses + QStringList{"-o", "-", "b/x.txt"}).out);
    QCOMPARE(QDir(PathOf("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"[변환] x.txt"});
}

void TestKelvoConvert::batchReadsEarlierOutputsInTurn_data()
{
    QTest::addColumn<QString>("limit");
    QTest::newRow("one group") << QString();
    // The limit set in the shell is inherited by the program started after it.
    QTest::newRow("a group a file") << u"ulimit -n 28 && "_s; // the next group is prepared meanwhile
}

// An input that an earlier input of the call writes as its output is read once that output is
// in place, as converted one after the other: under another name of the file (a link, another
// spelling of its path), where that output is not there before the call, and in a folder.
void TestKelvoConvert::batchReadsEarlierOutputsInTurn()
{
    QFETCH(QString, limit);
    QVERIFY(QDir(folder_->path()).mkdir("out"));
    // An output file that is read too early shows "old", or is missing; read in turn it shows
    // "new". The letter after the tab tells which pair a result came from.
    for (const char* name : {"a", "b", "c", "d"}) {
        Put(name + u".txt"_s, "new\t"_ba + name + "\r\n");
        Put(u"[변환] "_s + name + ".txt", "old\t"_ba + name + "\r\n");
    }
    // For c no output exists before the call, so the program can find the later input only after
    // writing it itself.
    QVERIFY(QFile::remove(PathOf("[변환] c.txt")));
    // For d the old output is moved into the output folder, where the second command writes and
    // then reads it.
    QVERIFY(QFile::rename(PathOf("[변환] d.txt"), PathOf("out/[변환] d.txt")));
    // The link's target is a relative name, which is resolved from the folder the link is in.
    QVERIFY(QFile::link("[변환] b.txt", PathOf("link to b")));
    // In each pair the second name is the output of the first: the same name for a, a link for b,
    // and a path with "./" for c. Force is needed because old outputs exist.
    TRun run = RunShell(limit
        + "\"$KELVO\" -f -t 4 a.txt '[변환] a.txt' b.txt 'link to b' c.txt './[변환] c.txt' "
          "&& \"$KELVO\" -f -t 4 -d out d.txt 'out/[변환] d.txt'");
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // The output of an output gets the prefix twice. "-t 4" turns the tab into four spaces,
    // although "new" ends at column three, so "new\ta" gives "new    a".
    QCOMPARE(Contents("[변환] [변환] a.txt"), QByteArray("new    a\r\n"));
    QCOMPARE(Contents("[변환] link to b"), QByteArray("new    b\r\n"));
    QCOMPARE(Contents("[변환] [변환] c.txt"), QByteArray("new    c\r\n"));
    QCOMPARE(Contents("out/[변환] [변환] d.txt"), QByteArray("new    d\r\n"));
}

// A batch keeps as many files open as the process may have, whatever the limit.
void TestKelvoConvert::batchWithinFewOpenFiles()
{
    QVERIFY(QDir(folder_->path()).mkdir("out"));
    for (int i = 0; i < 300; ++i)
        Put(QString::asprintf("f%03d.txt", i), paragraphs);
    // 300 inputs are far more than the 64 files the process may have open at once, so files have
    // to be closed as the batch goes on. The shell expands f*.txt, and the options have the effect
    // of allPasses.
    const TRun run = RunShell("ulimit -n 64 && \"$KELVO\" -l 2 -t4 -b -j --add-space -d out f*.txt");
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    const QStringList outputs = QDir(PathOf("out")).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(outputs.size(), 300);
    for (const QString& output : outputs)
        QCOMPARE(Contents("out/" + output), converted);
}

void TestKelvoConvert::outputFolderMustExist()
{
    Put("a.txt", paragraphs);
    TRun run = Run({"-d", "missing", "a.txt"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray("kelvo-convert: missing: no such folder; --output-dir needs one that exists\n"));
    // The name exists but is a regular file, which gets a message different from that for a
    // missing folder.
    run = Run({"-d", "a.txt", "a.txt"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray("kelvo-convert: a.txt: not a folder; --output-dir needs one\n"));
    QCOMPARE(Listing(), QStringList{"a.txt"});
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

    // The refusal holds as well for an output named with -o, here an existing file that is not an
    // output of the program.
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

    // Input and output are the same file, so the old bytes must have been read before the new
    // content takes their place.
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
    // Only the beginning is checked, as the exact Rich Text that is written is not fixed by this
    // test; the run below checks the text.
    QVERIFY(Contents("[변환] doc.rtf").startsWith("{\\rtf"));
    // The same input to standard output gives plain text, so the kind of output follows the
    // output's name and not the input's.
    QCOMPARE(Run({"-j", "--add-space", "-o", "-", "doc.rtf"}).out, QByteArray(" one two\r\n"));

    // Standard input in UTF-8 keeps its characters in a Rich Text Format output ("한글 줄").
    QCOMPARE(Run({"-o", "piped.rtf"}, "\xED\x95\x9C\xEA\xB8\x80 \xEC\xA4\x84\n").exitCode, 0);
    // Reading the file back as text in code page 949 shows that both Korean words came through the
    // Rich Text file whole.
    QCOMPARE(Run({"-o", "-", "piped.rtf"}).out, QByteArray("\xC7\xD1\xB1\xDB \xC1\xD9\r\n"));
}

// Text read as characters is written in code page 949, what it lacks as look-alikes or "?",
// with their count on standard error; --encoding=utf-8 writes UTF-8 with a mark instead, for
// every input.
void TestKelvoConvert::writesCharactersByTheSaveRule()
{
    Put("list.rtf", "{\\rtf1\\ansi\\ansicpg949 \\'b0\\'a1 \\bullet  \\u8212? \\u9731?\\par}");
    const TRun saved = Run({"-o", "list.txt", "list.rtf"});
    QCOMPARE(saved.exitCode, 0);
    // The bullet and the dash become the look-alikes a1a4 and a1aa, and the snowman becomes "?".
    // These three make the count in the warning, while 가 is in the code page and is not counted.
    QCOMPARE(Contents("list.txt"), QByteArray("\xb0\xa1 \xa1\xa4 \xa1\xaa ?\r\n"));
    QVERIFY(saved.err.contains("warning: 3 characters that code page 949 lacks"));
    QCOMPARE(Run({"-o", "-", "list.rtf"}).out, Contents("list.txt"));

    // UTF-8 can hold all of them, so no warning is expected and the original characters appear
    // after the mark.
    const TRun utf8 = Run({"--encoding=utf-8", "-o", "-", "list.rtf"});
    QCOMPARE(utf8.err, QByteArray());
    QCOMPARE(utf8.out, QByteArray("\xef\xbb\xbf가 • — ☃\r\n"));
    Put("plain.txt", "\xb0\xa1\r\n");
    QCOMPARE(Run({"--encoding=utf-8", "-o", "-", "plain.txt"}).out, QByteArray("\xef\xbb\xbf가\r\n"));
    QCOMPARE(Run({"--encoding=utf-8"}, "\xb0\xa1\r\n").out, QByteArray("\xef\xbb\xbf가\r\n"));

    // A plain text read as UTF-8 keeps its bytes, whatever code page 949 lacks.
    Put("utf8.txt", "가 • ☃\r\n");
    const TRun kept = Run({"-o", "-", "utf8.txt"});
    QCOMPARE(kept.err, QByteArray());
    QCOMPARE(kept.out, QByteArray("가 • ☃\r\n"));
}

void TestKelvoConvert::usageErrorsTouchNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown encoding") << QStringList{"--encoding=latin-1", "a.txt"};

    QTest::newRow("count out of range") << QStringList{"-l", "101", "a.txt"};
    QTest::newRow("count not whole") << QStringList{"--expand-tabs=1.5", "a.txt"};
    QTest::newRow("missing value") << QStringList{"a.txt", "-t"};
    QTest::newRow("unknown option") << QStringList{"a.txt", "--bogus"};
    // The option only has a meaning when lines are joined, so giving it without -j is a usage
    // error.
    QTest::newRow("join option without join") << QStringList{"--skip-space-start", "a.txt"};
    QTest::newRow("output with two files") << QStringList{"-o", "out.txt", "a.txt", "a.txt"};
}

void TestKelvoConvert::usageErrorsTouchNothing()
{
    QFETCH(QStringList, args);
    Put("a.txt", paragraphs);
    // Standard input is filled as well, so a program that fell back to converting it would show
    // output.
    const TRun run = Run(args, paragraphs);
    // Exit code 2 separates a wrong command line from a failed conversion, which gives 1.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("kelvo-convert: ") && run.err.contains("--help"), run.err);
    QCOMPARE(Listing(), QStringList{"a.txt"});
}

void TestKelvoConvert::badInputAmongGoodOnes_data()
{
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QByteArray>("reason");

    QTest::newRow("missing") << QStringLiteral("missing.txt") << QByteArray("No such file or directory");
    QTest::newRow("folder") << QStringLiteral("folder") << QByteArray("Is a directory");
    QTest::newRow("not readable") << QStringLiteral("locked.txt") << QByteArray("Permission denied");
}

void TestKelvoConvert::badInputAmongGoodOnes()
{
    QFETCH(QString, bad);
    QFETCH(QByteArray, reason);
    // Permissions do not stop the super-user, so the expected "Permission denied" would not come.
    if (bad == "locked.txt" && geteuid() == 0)
        QSKIP("the super-user reads any file");
    Put("a.txt", "a");
    Put("c.txt", "c");
    Put("locked.txt", "x");
    // An empty set of permissions takes away reading for the owner too. All three bad names are
    // prepared in every row, and the row picks one.
    QVERIFY(QFile::setPermissions(PathOf("locked.txt"), {}));
    QVERIFY(QDir(folder_->path()).mkdir("folder"));

    // The bad input is in the middle, so the output of c.txt shows that the run goes on after a
    // failure.
    const TRun run = Run({"a.txt", bad, "c.txt"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, "kelvo-convert: " + bad.toUtf8() + ": cannot open: " + reason + "\n");
    QCOMPARE(Contents("[변환] a.txt"), QByteArray("a\r\n"));
    QCOMPARE(Contents("[변환] c.txt"), QByteArray("c\r\n"));
    QVERIFY(!QFile::exists(PathOf("[변환] " + bad)));
}

void TestKelvoConvert::fullDiskFailsAndKeepsTheFile_data()
{
    QTest::addColumn<int>("freePages");
    QTest::addColumn<qint64>("bytes");

    const qint64 page = SmallDisk::PageSize();
    // The sizes are those of the output. With pages of 4096 bytes, for example, the last row is 3
    // pages and 12289 bytes, so everything fits but the final byte.
    QTest::newRow("no room at all") << 0 << qint64(8000);
    QTest::newRow("room for part") << 2 << 3 * page;
    QTest::newRow("room for all but the last block") << 3 << 3 * page + 1;
}

void TestKelvoConvert::fullDiskFailsAndKeepsTheFile()
{
    QFETCH(int, freePages);
    QFETCH(qint64, bytes);
    const SmallDisk disk;
    REQUIRE_SMALL_DISK(disk);
    const QByteArray old(100 * 1024, 'o');
    // The old file has to be written before LeaveFree takes up the room it needs.
    disk.write("t.txt", old);
    disk.LeaveFree(freePages);
    // The output is the line and its CR LF, so an input of bytes - 2 gives an output of exactly
    // the row's size.
    Put("small.txt", QByteArray(bytes - 2, 'n')); // a line, and CR LF after it

    // One case replaces the existing file, the other creates a new one. The last argument is the
    // output's path, which the message must name.
    for (const QStringList& args :
        {QStringList{"-f", "-o", disk.path("t.txt")}, QStringList{"-o", disk.path("new.txt")}}) {
        const TRun run = Run(args + QStringList{"small.txt"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, "kelvo-convert: " + args.last().toUtf8() + ": cannot save: No space left on device\n");
        // Hidden names are included, so an unfinished temporary on the small disk would show up
        // beside the two expected files.
        QCOMPARE(QDir(disk.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"fill", "t.txt"}));
        QCOMPARE(TestFolder::read(disk.path("t.txt")), old);
    }
}

void TestKelvoConvert::fullDiskOnStandardOutputFails()
{
    const SmallDisk disk;
    REQUIRE_SMALL_DISK(disk);
    disk.LeaveFree(1);
    for (const qint64 bytes : {2 * SmallDisk::PageSize(), 1000 * SmallDisk::PageSize()}) { // a part fits; far from all
        QProcess process;
        // The file is emptied when the process starts, so the second round gets back the room that
        // the first one used.
        process.setStandardOutputFile(disk.path("out.txt"));
        process.start(QStringLiteral(KELVO_CONVERT), {});
        process.write(QByteArray(bytes, 'a'));
        const TRun run = Finish(process);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QByteArray("kelvo-convert: standard output: No space left on device\n"));
    }
}

void TestKelvoConvert::failureMidwayLeavesNoOutput_data()
{
    QTest::addColumn<bool>("readFails"); // else the disk fills up
    QTest::newRow("reading fails after megabytes") << true;
    QTest::newRow("the disk fills up after several blocks") << false;
}

// The conversion stops at a failure after a part of the input has been converted and written
// on the threads; the output is neither created nor replaced, and no temporary is left.
void TestKelvoConvert::failureMidwayLeavesNoOutput()
{
    QFETCH(bool, readFails);
    std::unique_ptr<SmallDisk> disk;
    if (!readFails) {
        disk = std::make_unique<SmallDisk>();
        REQUIRE_SMALL_DISK(*disk);
    }
    // The output goes to the small disk or to the temporary folder; the input is in the temporary
    // folder in both cases.
    const QString folder = readFails ? folder_->path() : disk->root();
    QByteArray input;
    // Lines are added until there are 8 MiB, so that the failure can come after a good part has
    // been handled. Each begins with a tab, which "-t 8" turns into eight spaces.
    for (int i = 0; input.size() < (qsizetype{8} << 20); ++i)
        input += "\t" + QByteArray::number(i) + " line\r\n";
    Put("a.txt", input);
    const QByteArray old = "old";
    if (disk)
        disk->write("old.txt", old);
    else
        Put("old.txt", old);
    const QStringList environment = readFails ? QStringList{"LD_PRELOAD=" FAILING_READ} : QStringList{};
    // Tabs of eight spaces: blocks of an eighth of the usual size, several of them written first.
    for (const QString& output : {QStringLiteral("new.txt"), QStringLiteral("old.txt")}) {
        const QString target = folder + '/' + output;
        const TRun run = Run({"-t", "8", "-f", "-o", target, PathOf("a.txt")}, {}, environment);
        QCOMPARE(run.exitCode, 1);
        // A read error names the input and a full disk names the output. Both are given as full
        // paths, and the messages repeat them as given.
        const QByteArray expected = readFails ? PathOf("a.txt").toUtf8() + ": cannot read: Input/output error"
                                              : target.toUtf8() + ": cannot save: No space left on device";
        QCOMPARE(run.err, "kelvo-convert: " + expected + "\n");
        // new.txt must not exist after either failure. a.txt is listed only when the output folder
        // is also the input's.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            readFails ? (QStringList{"a.txt", "old.txt"}) : QStringList{"old.txt"});
        QCOMPARE(TestFolder::read(folder + "/old.txt"), old);
    }
}

void TestKelvoConvert::failingFlushFailsAndKeepsTheFile_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("flushed at the commit") << paragraphs;
    // paragraphs has 26 bytes, so this is 7.8 million bytes, which is written in many parts.
    QTest::newRow("flushed while written too") << paragraphs.repeated(300000); // megabytes
}

void TestKelvoConvert::failingFlushFailsAndKeepsTheFile()
{
    QFETCH(QByteArray, input);
    Put("a.txt", input);
    Put("out.txt", "old");
    const TRun run = Run({"-f", "-o", "out.txt", "a.txt"}, {}, {"LD_PRELOAD=" FAILING_SYNC});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err,
        QByteArray("kelvo-convert: out.txt: cannot save: Input/output error; the file is as it was before the save\n"));
    // Force allows the replacement, but a failed flush must stop it before the old content is
    // given up.
    QCOMPARE(Contents("out.txt"), QByteArray("old"));
    QCOMPARE(Listing(), (QStringList{"a.txt", "out.txt"}));
}

// The rename has put the whole new file in place; only its folder's entry may not be on the
// disk yet: said so, and the run still fails.
void TestKelvoConvert::failingFolderFlushSaysTheFileIsSaved()
{
    Put("a.txt", paragraphs);
    Put("out.txt", "old");
    const TRun run
        = Run(allPasses + QStringList{"-f", "-o", "out.txt", "a.txt"}, {}, {"LD_PRELOAD=" FAILING_FOLDER_SYNC});
    // Unlike in failingFlushFailsAndKeepsTheFile, the new content is in place, yet the exit code
    // is still 1.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err,
        QByteArray("kelvo-convert: out.txt: warning: saved, but the folder's entry for it may not be on "
                   "the disk yet: Input/output error\n"));
    QCOMPARE(Contents("out.txt"), converted);
    QCOMPARE(Listing(), (QStringList{"a.txt", "out.txt"}));
}

void TestKelvoConvert::outputAppearingMeanwhileIsKept()
{
    // Once kelvo-convert waits for its input, the output not being there, another program
    // creates the output.
    const std::unique_ptr<QProcess> process = Start({"-o", "out.txt"});
    // Without this wait the file below might be created before the program starts, which would
    // test only the ordinary refusal of an existing output.
    WaitUntilReadingInput(*process);
    Put("out.txt", "someone else's");
    process->write(paragraphs);
    const TRun run = Finish(*process);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray("kelvo-convert: out.txt: exists; use --force to replace it\n"));
    QCOMPARE(Contents("out.txt"), QByteArray("someone else's"));
    // The refused conversion must leave no temporary beside the other program's file.
    QCOMPARE(Listing(), QStringList{"out.txt"});
}

void TestKelvoConvert::streamNamesWriteToTheStream_data()
{
    QTest::addColumn<QString>("command"); // run with $KELVO's output named by the shell's redirection
    QTest::newRow("/dev/stdout appended to") << u"\"$KELVO\" -o /dev/stdout a.txt >> log.txt"_s;
    QTest::newRow("/dev/stdout with --force") << u"\"$KELVO\" -f -o /dev/stdout a.txt >> log.txt"_s;
    QTest::newRow("/dev/stderr") << u"\"$KELVO\" -f -o /dev/stderr a.txt 2>> log.txt"_s;
    QTest::newRow("/dev/fd/1") << u"\"$KELVO\" -o /dev/fd/1 a.txt >> log.txt"_s;
    // The shell opens descriptor 3 on the log before the program starts, and the program inherits
    // it.
    QTest::newRow("/dev/fd/3") << u"\"$KELVO\" -f -o /dev/fd/3 a.txt 3>> log.txt"_s;
    QTest::newRow("/proc/self/fd/1") << u"\"$KELVO\" -f -o /proc/self/fd/1 a.txt >> log.txt"_s;
}

// The name of one of the program's own streams is that stream, as -o - is: written where
// the shell points it, appending, never the file behind it replaced.
void TestKelvoConvert::streamNamesWriteToTheStream()
{
    QFETCH(QString, command);
    Put("a.txt", paragraphs);
    Put("log.txt", "earlier lines\n");
    const TRun run = RunShell(command);
    QCOMPARE(run.exitCode, 0);
    // The earlier line is still there and the conversion follows it. A replaced file would have
    // lost the line, and one written from its start would have it overwritten.
    QCOMPARE(Contents("log.txt"), "earlier lines\n" + Run({"-o", "-", "a.txt"}).out);
    QCOMPARE(Listing(), (QStringList{"a.txt", "log.txt"}));
}

void TestKelvoConvert::nullDeviceTakesTheOutput()
{
    Put("a.txt", paragraphs);
    // /dev/null exists, but is not refused without force, and with force it must not be replaced
    // by a regular file.
    for (const QStringList& args :
        {QStringList{"-o", "/dev/null", "a.txt"}, QStringList{"-f", "-o", "/dev/null", "a.txt"}}) {
        const TRun run = Run(allPasses + args);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray());
    }
    QCOMPARE(Listing(), QStringList{"a.txt"});
}

// A link to nothing is neither replaced nor written through, with or without --force.
void TestKelvoConvert::danglingLinkIsNamedAsSuch()
{
    Put("a.txt", paragraphs);
    // The folder "gone" does not exist either, so writing through the link could not create the
    // file.
    QVERIFY(QFile::link(PathOf("gone/x.txt"), PathOf("link.txt")));
    for (const QStringList& args :
        {QStringList{"-o", "link.txt", "a.txt"}, QStringList{"-f", "-o", "link.txt", "a.txt"}}) {
        const TRun run = Run(args);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QByteArray("kelvo-convert: link.txt: cannot save: dangling symbolic link\n"));
    }
    // The link still points to the same place, so it was not replaced by a regular file.
    QCOMPARE(QFileInfo(PathOf("link.txt")).symLinkTarget(), PathOf("gone/x.txt"));
    // NamesIn is used because QDir leaves a link to nothing out of a plain listing.
    QCOMPARE(NamesIn(QFile::encodeName(folder_->path())), (QByteArrayList{"a.txt", "link.txt"}));
}

// Opened, then failing while it is read, a Rich Text Format input says so.
void TestKelvoConvert::richTextReadErrorSaysCannotRead()
{
    // The document is 3 MiB of text, so reading it takes more than a small first read.
    Put("doc.rtf", "{\\rtf1\\ansi " + QByteArray(3 << 20, 'a') + "\\par}");
    const TRun run = Run({"doc.rtf"}, {}, {"LD_PRELOAD=" FAILING_READ});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray("kelvo-convert: doc.rtf: cannot read: Input/output error\n"));
    QCOMPARE(Listing(), QStringList{"doc.rtf"});
}

void TestKelvoConvert::namesAreBytes()
{
    // "소설.txt" and "책.txt" in code page 949, in a folder "X".
    const QByteArray novel = "\xbc\xd2\xbc\xb3.txt";
    const QByteArray book = "\xc3\xa5.txt";
    const QByteArray folder = QFile::encodeName(PathOf("X"));
    QVERIFY(QDir(folder_->path()).mkdir("X"));
    QFile file;
    // The file is made by open, since Qt's file names are QStrings and cannot carry these bytes.
    // AutoCloseHandle lets file.close() close the descriptor.
    QVERIFY(file.open(
        ::open(folder + "/" + novel, O_WRONLY | O_CREAT, 0644), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    file.write(paragraphs);
    file.close();

    TRun run = RunShell("\"$KELVO\" -l2 -t4 -b -j --add-space X/" + ShellBytes(novel));
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // Here the output's name given with -o is not UTF-8 either, and no option changes the text, so
    // the result is compared with a plain run below.
    run = RunShell("\"$KELVO\" -o X/" + ShellBytes(book) + " X/" + ShellBytes(novel));
    QCOMPARE(run.exitCode, 0);
    run = RunShell("\"$KELVO\" X/" + ShellBytes(book + "x"));
    QCOMPARE(run.exitCode, 1);
    // The message must show the name's bytes as they were given, not replaced by some substitute.
    QCOMPARE(run.err, "kelvo-convert: X/" + book + "x: cannot open: No such file or directory\n");

    // The names and contents are collected first, then the files are removed, and only then
    // compared: a failing comparison returns at once and would leave the files in the folder.
    const QByteArrayList names = NamesIn(folder);
    const QByteArray converted = ReadBytesPath(folder + "/[변환] " + novel);
    const QByteArray copied = ReadBytesPath(folder + "/" + book);
    for (const QByteArray& name : names)
        ::unlink(folder + "/" + name); // Qt could not remove them with the folder
    QCOMPARE(names, (QByteArrayList{"[변환] " + novel, novel, book}));
    // The local variable hides the constant of the same name, so "::" is needed to reach the
    // expected text.
    QCOMPARE(converted, ::converted);
    QCOMPARE(copied, Run({}, paragraphs).out);
}

// A line break in a name would split the message's one line.
void TestKelvoConvert::namesWithControlCharactersAreQuoted()
{
    // Seven bytes with the NUL at offset 5: "one", a line break, "x". The length must be given,
    // because a plain literal would end at the NUL.
    Put("a\nb.txt", QByteArray("one\nx\0y", 7));
    TRun run = Run({"-o", "-", "a\nb.txt"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err,
        QByteArray("kelvo-convert: 'a\\nb.txt': warning: NUL byte at offset 5 of the text; nothing "
                   "from there on is converted\n"));
    // Options are still recognised after a file name. The start string is a control character as
    // well, and the one message expected is about the file.
    run = Run({"tab\there", "-j", "-p", "\x1b"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray("kelvo-convert: 'tab\\there': cannot open: No such file or directory\n"));
}

void TestKelvoConvert::startStringsInEachInputsEncoding_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("fromStandardInput");
    QTest::addColumn<QByteArray>("startString");
    QTest::addColumn<QByteArray>("kept");   // with -p startString
    QTest::addColumn<QByteArray>("joined"); // without

    // With the start string 한글 the second line keeps its own beginning and only 다라 is joined to
    // it. Without it all three lines become one. No space is added between the lines, as
    // --add-space is not given.
    const QByteArray keptCp949 = "\xb0\xa1\xb3\xaa\r\n\xc7\xd1\xb1\xdb \xb5\xd1\xb4\xd9\xb6\xf3\r\n";
    const QByteArray joinedCp949 = "\xb0\xa1\xb3\xaa\xc7\xd1\xb1\xdb \xb5\xd1\xb4\xd9\xb6\xf3\r\n";
    const QByteArray keptUtf8
        = "\xea\xb0\x80\xeb\x82\x98\r\n\xed\x95\x9c\xea\xb8\x80 \xeb\x91\x98\xeb\x8b\xa4\xeb\x9d\xbc\r\n";
    const QByteArray joinedUtf8
        = "\xea\xb0\x80\xeb\x82\x98\xed\x95\x9c\xea\xb8\x80 \xeb\x91\x98\xeb\x8b\xa4\xeb\x9d\xbc\r\n";
    // "특징", "호환 표" in code page 949 is also valid UTF-8.
    const QByteArray twoEncodings = "\xc6\xaf\xc2\xa1\n\xc8\xa3\xc8\xaf \xc7\xa5\n";
    const QByteArray keptTwoEncodings = "\xc6\xaf\xc2\xa1\r\n\xc8\xa3\xc8\xaf \xc7\xa5\r\n";
    const QByteArray joinedTwoEncodings = "\xc6\xaf\xc2\xa1\xc8\xa3\xc8\xaf \xc7\xa5\r\n";
    // The rows are made twice, once for a named file and once for standard input, with the same
    // expectations.
    for (const bool standardInput : {false, true}) {
        const QByteArray from = standardInput ? "standard input" : "file";
        QTest::newRow(from + " in code page 949")
            << hangulLinesCp949 << standardInput << "한글"_ba << keptCp949 << joinedCp949;
        QTest::newRow(from + " in UTF-8") << hangulLinesUtf8 << standardInput << "한글"_ba << keptUtf8 << joinedUtf8;
        QTest::newRow(from + " in code page 949, valid as UTF-8")
            << twoEncodings << standardInput << "호환"_ba << keptTwoEncodings << joinedTwoEncodings;
    }
}

void TestKelvoConvert::startStringsInEachInputsEncoding()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, fromStandardInput);
    QFETCH(QByteArray, startString);
    QFETCH(QByteArray, kept);
    QFETCH(QByteArray, joined);
    Put("a.txt", input);
    // The "-" keeps the two argument lists alike in shape, and a.txt is simply not used when the
    // input comes from standard input.
    const QStringList source = fromStandardInput ? QStringList{"-"} : QStringList{"a.txt"};
    const QByteArray stdinBytes = fromStandardInput ? input : QByteArray();

    // The start string is given in UTF-8 whatever the input's encoding, so it must be converted to
    // the input's encoding before it can match.
    const TRun run
        = Run(QStringList{"-j", "-p", QString::fromUtf8(startString), "-o", "-"} + source, stdinBytes, utf8Locale);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, kept);
    QCOMPARE(Run(QStringList{"-j", "-o", "-"} + source, stdinBytes, utf8Locale).out, joined);
}

void TestKelvoConvert::startStringAnEncodingCannotHold()
{
    // The snowman is not in code page 949: reported once for the two files in it, not for
    // the UTF-8 one, which it does keep from being joined.
    Put("a.txt", hangulLinesCp949);
    Put("b.txt", hangulLinesCp949);
    // This file is UTF-8 and its second line begins with the snowman.
    Put("c.txt", "x\n\xe2\x98\x83 y\n");
    const TRun run = Run({"-j", "-p", "☃", "a.txt", "b.txt", "c.txt"}, {}, utf8Locale);
    // A start string that cannot match is only a warning, so the run still succeeds.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err,
        QByteArray("kelvo-convert: warning: start string '\xe2\x98\x83' cannot be written in code "
                   "page 949, so it starts no line of such an input\n"));
    // In code page 949 the start string has no effect, so the output is that of a run without -p.
    QCOMPARE(Contents("[변환] a.txt"), Run({"-j", "-o", "-", "a.txt"}).out);
    QCOMPARE(Contents("[변환] c.txt"), QByteArray("x\r\n\xe2\x98\x83 y\r\n"));
}

void TestKelvoConvert::startStringThatIsNoTextIsBytes()
{
    // 한글 in code page 949 given in a UTF-8 terminal is no text there: its bytes are matched.
    Put("a.txt", hangulLinesCp949);
    // The bytes go through the shell, as a QString argument could not carry them. The locale is
    // set for this one command.
    const TRun run = RunShell("LC_ALL=C.UTF-8 \"$KELVO\" -j -p " + ShellBytes("\xc7\xd1\xb1\xdb") + " -o - a.txt");
    QCOMPARE(run.err, QByteArray());
    // The bytes must find the same lines as 한글 given properly in UTF-8.
    QCOMPARE(run.out, Run({"-j", "-p", "한글", "-o", "-", "a.txt"}, {}, utf8Locale).out);
}

void TestKelvoConvert::startStringInALegacyLocale()
{
    // A terminal in EUC-KR gives 한글 in those bytes; it keeps a UTF-8 line from being joined.
    QProcess localedef;
    QVERIFY(QDir(folder_->path()).mkdir("locales"));
    // The locale is built for the test from the system's sources, so it need not be installed;
    // where it cannot be built, the test is skipped.
    localedef.start("localedef", {"-i", "ko_KR", "-f", "EUC-KR", PathOf("locales/ko_KR.EUC-KR")});
    if (!localedef.waitForFinished() || localedef.exitStatus() != QProcess::NormalExit || localedef.exitCode() != 0)
        QSKIP("cannot make a Korean EUC-KR locale (localedef or its sources are missing)");
    Put("a.txt", hangulLinesUtf8);
    // LOCPATH tells the C library where to look for locales. The relative path works because the
    // shell runs in the folder.
    const TRun run = RunShell(
        "LOCPATH=locales LC_ALL=ko_KR.EUC-KR \"$KELVO\" -j -p " + ShellBytes("\xc7\xd1\xb1\xdb") + " -o - a.txt");
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, Run({"-j", "-p", "한글", "-o", "-", "a.txt"}, {}, utf8Locale).out);
    // The comparison above would also hold if the start string failed in both runs, so this checks
    // that it did keep the line apart.
    QVERIFY(run.out.contains("\r\n\xed\x95\x9c")); // the 한글 line starts a line
}

void TestKelvoConvert::warnsOfNulByte_data()
{
    QTest::addColumn<bool>("fromStandardInput");
    QTest::newRow("file") << false;
    QTest::newRow("standard input") << true;
}

void TestKelvoConvert::warnsOfNulByte()
{
    QFETCH(bool, fromStandardInput);
    // The 19 bytes hold two NULs, at offsets 7 and 13. Only the first is reported, and the text
    // ends there as "two", which still gets its CR LF.
    const QByteArray input("one\ntwo\0three\0four\n", 19);
    Put("a.txt", input);
    const TRun run = fromStandardInput ? Run({}, input) : Run({"-o", "-", "a.txt"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("one\r\ntwo\r\n"));
    const QByteArray name = fromStandardInput ? "standard input" : "a.txt";
    QCOMPARE(run.err,
        "kelvo-convert: " + name
            + ": warning: NUL byte at offset 7 of the text; nothing from "
              "there on is converted\n");

    // --quiet keeps the warnings back, not the errors.
    if (fromStandardInput) {
        const TRun quiet = Run({"-q"}, input);
        QCOMPARE(quiet.out, QByteArray("one\r\ntwo\r\n"));
        QCOMPARE(quiet.err, QByteArray());
    } else {
        // The missing file shows that errors still come out with --quiet, while the warning for
        // a.txt does not.
        const TRun quiet = Run({"--quiet", "a.txt", "missing.txt"});
        QCOMPARE(quiet.exitCode, 1);
        QCOMPARE(quiet.err, QByteArray("kelvo-convert: missing.txt: cannot open: No such file or directory\n"));
        QCOMPARE(Contents("[변환] a.txt"), QByteArray("one\r\ntwo\r\n"));
    }
}

void TestKelvoConvert::longInputsConvertAsAWhole_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("text"); // what the passes see
    QTest::addColumn<QByteArray>("mark"); // in front of the converted file

    constexpr qsizetype block = qsizetype{1} << 20; // what kelvo-convert reads at a time
    QByteArray prose;
    // At least three blocks of mixed lines: each seventh is indented by two spaces, and each fifth
    // ends in two LFs, which leaves an empty line after it. All have a tab and a two-byte
    // character, so block edges can fall in the middle of things.
    for (int i = 0; prose.size() < 3 * block; ++i)
        prose += QByteArray(i % 7 == 0 ? "  " : "") + "\xb0\xa1 line\t" + QByteArray::number(i)
            + (i % 5 ? "\r\n" : "\n\n");
    // The part before the line break has block - 41 + 40 = block - 1 bytes. The CR is thus the
    // last byte of the first block and the LF the first byte of the second, and the two must still
    // count as one line end.
    QByteArray pair
        = prose.left(block - 1 - 40) + QByteArray(40, 'x') + "\r\n" + prose; // CR LF across the first block edge
    QTest::newRow("CR LF across blocks") << pair << pair << QByteArray();
    // The line's first tab comes only after a block and 3000 bytes, and the line before it begins
    // with the start string "#".
    const QByteArray longLine = "#start\r\n" + QByteArray(block + 3000, 'y') + "\t\tz\r\n" + prose.left(5000);
    QTest::newRow("a line longer than a block") << longLine << longLine << QByteArray();
    // More than three blocks without a line break, up to the end of the input, where the final CR
    // LF still has to be added.
    const QByteArray openLine = prose.left(3000) + QByteArray(3 * block, 'q');
    QTest::newRow("an open last line longer than a block") << openLine << openLine << QByteArray();
    // One round is 23 bytes in UTF-8, so 150000 of them are about 3.4 million bytes and spread
    // over several blocks.
    const QByteArray utf8 = QStringLiteral("\u3000\uD55C\uAE00 \uAC00\r\n#\uB098\r\n\r\n").toUtf8().repeated(150000);
    QTest::newRow("UTF-8 with a mark") << "\xef\xbb\xbf" + utf8 << utf8 << QByteArray("\xef\xbb\xbf");
    const QString characters = QString::fromUtf8(utf8);
    // utf16() gives the characters in the machine's own byte order, two bytes each. The mark ff fe
    // put in front below says little-endian, so the row relies on such a machine.
    const QByteArray utf16(reinterpret_cast<const char*>(characters.utf16()), characters.size() * 2);
    // The same text written by hand in code page 949. It serves as the expected text of the UTF-16
    // row, because characters read from UTF-16 are written in that code page.
    const QByteArray cp949 = QByteArray("\xa1\xa1\xc7\xd1\xb1\xdb \xb0\xa1\r\n#\xb3\xaa\r\n\r\n").repeated(150000);
    QTest::newRow("UTF-16, read whole, written in code page 949") << "\xff\xfe" + utf16 << cp949 << QByteArray();
}

// Read, converted and written a block at a time, the result is the whole text's conversion.
void TestKelvoConvert::longInputsConvertAsAWhole()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, mark);
    // These settings must say the same as allPasses with "-p #", or the expected text belongs to
    // another conversion.
    kelvo::TConvertOptions options{.RemoveLeadingSpaces = true,
        .LeadingSpaceCount = 2,
        .ExpandTabs = true,
        .TabSpaceCount = 4,
        .CollapseBlankLines = true,
        .JoinLines = true,
        .JoinAddSpace = true,
        .JoinSkipPrefixes = true,
        .SkipPrefixes = {"#"}};
    // The expected result comes from one call of the library on the whole text, without the mark,
    // which is put in front again when comparing.
    const kelvo::TByteString expected = kelvo::ConvertText(std::string_view(text.constData(), text.size()), options);
    Put("a.txt", file);
    const QStringList args = allPasses + QStringList{"-p", "#"};
    const TRun run = Run(args + QStringList{"a.txt"});
    QCOMPARE(run.err, QByteArray());
    QVERIFY(Contents("[변환] a.txt") == mark + QByteArray::fromStdString(expected));
    QVERIFY(Run(args, file).out == mark + QByteArray::fromStdString(expected)); // standard output as the file
    // Each argument is put in single quotes. Without them the shell would take the # as the start
    // of a comment and drop the redirection with it.
    const TRun redirected = RunShell("\"$KELVO\" '" + args.join("' '") + "' < a.txt");
    QCOMPARE(redirected.err, QByteArray());
    QVERIFY(redirected.out == mark + QByteArray::fromStdString(expected));
}

// The first block of a long input holds no line break and one code-page-949 character: its
// encoding is still told from that block, so the start string is matched in code page 949.
void TestKelvoConvert::encodingToldPastALongFirstLine()
{
    constexpr qsizetype block = qsizetype{1} << 20;
    // The line is a block and 202 bytes long, so its line break lies in the second block, while
    // the two Korean bytes are at offset 200 in the first.
    const QByteArray firstLine = QByteArray(200, 'a') + "\xb0\xa1" + QByteArray(block, 'a');
    Put("a.txt", firstLine + "\r\n" + hangulLinesCp949);
    const TRun run = Run({"-j", "-p", "한글", "-o", "-", "a.txt"}, {}, utf8Locale);
    QCOMPARE(run.err, QByteArray());
    QVERIFY(run.out.contains("\r\n\xc7\xd1\xb1\xdb")); // the 한글 line starts a line
}

// The first block is ASCII and code page 949 comes after it: where the encoding changes the
// output, it is the whole input's, as the window takes it, not the first block's (UTF-8).
void TestKelvoConvert::encodingToldByTheWholeInput()
{
    constexpr qsizetype block = qsizetype{1} << 20;
    // The line has 18 bytes and is repeated 65536 times, which makes 1179648 bytes. That is more
    // than one block of 1048576, so the Korean lines begin in the second.
    const QByteArray ascii = QByteArray("plain ascii line\r\n").repeated(block / 16);
    const QByteArray input = ascii + hangulLinesCp949;
    Put("a.txt", input);
    // Both runs, one from the file and one from standard input, are finished before the loop's
    // checks begin.
    for (const TRun& run :
        {Run({"-j", "-p", "한글", "-o", "-", "a.txt"}, {}, utf8Locale), Run({"-j", "-p", "한글"}, input, utf8Locale)}) {
        QCOMPARE(run.err, QByteArray());
        QVERIFY(run.out.endsWith("\r\n\xc7\xd1\xb1\xdb \xb5\xd1\xb4\xd9\xb6\xf3\r\n")); // the 한글 line starts a line
    }
    // Without joining each line stays, and the Korean lines at the end must be decoded from code
    // page 949 although the first block gives no sign of it.
    const TRun utf8 = Run({"--encoding=utf-8", "-o", "-", "a.txt"});
    QVERIFY(utf8.out.startsWith("\xef\xbb\xbfplain ascii line\r\n"));
    QVERIFY(utf8.out.endsWith("가나\r\n한글 둘\r\n다라\r\n"));
}

void TestKelvoConvert::printsVersionAndHelp()
{
    TRun run = Run({"--version"});
    QCOMPARE(run.exitCode, 0);
    // The name is asked of the engine in the test's own process, so the test and the program have
    // to run on the same machine with the same settings to agree.
    QCOMPARE(run.out, "kelvo-convert 0.5\ninstruction set: "_ba + kelvo::engine::ActiveInstructions().name + "\n");
    // The variable overrides the choice, and the name shown must be that of the set in use.
    run = Run({"--version"}, {}, {"KELVO_INSTRUCTION_SET=scalar"});
    QCOMPARE(run.out, "kelvo-convert 0.5\ninstruction set: scalar\n"_ba);

    run = Run({"-h"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith("Usage: kelvo-convert [OPTION]... [FILE]..."));
    QCOMPARE(run.err, QByteArray());
    // Hangul counts as two columns here, so a line with Korean in it has room for fewer characters
    // within the 79.
    for (const QString& line : QString::fromUtf8(run.out).split(u'\n'))
        QVERIFY2(Columns(line) <= 79, qPrintable(line));
    QVERIFY(run.out.contains("CR LF"));

    // A write error on standard output fails the run, as with every other output.
    for (const QString& option : {u"--help"_s, u"--version"_s}) {
        // Writing to /dev/full gives the error "No space left on device", as on a full disk, and
        // the device needs no small disk to be set up.
        run = RunShell("\"$KELVO\" " + option + " >/dev/full");
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QByteArray("kelvo-convert: standard output: No space left on device\n"));
    }
}

// The macro makes a main with a QCoreApplication, so the tests need no display. The .moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestKelvoConvert)
#include "test_kelvo_convert.moc"
