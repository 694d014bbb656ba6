// The installation: `cmake --install` of this build into a temporary prefix, and what a
// desktop finds there: programs, desktop entry, icons, AppStream metainfo, manual pages,
// copyright and changelog, each checked by content and by the desktop's own validators.

#include "appearance/ImageList.h"
#include "dialogs/ErrorReport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// The desktop entry, the metainfo file and the icons are all named by this id, and the entry's
// Icon and the metainfo's id and launchable repeat it. It can change only together with the
// installed files.
const QString AppId = QStringLiteral("org.example.Kelvo");
// Used both for the expected file list and for the rows of the icon test, so a size added here is
// looked for and compared with the drawing.
const QList<int> IconSizes = {16, 32, 48, 64, 128, 256};

// The exit code stays -1 unless the program ended normally, so a check for 0 also fails for one
// that did not start, crashed or took too long.
struct TRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Waits for the program to end and returns both streams separately. A failure to run is reported
// in err, so callers can show err as the reason in either case.
TRun Run(const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    TRun run;
    // The limit is one minute. After a timeout the process is still running, and QProcess ends it
    // when it is destroyed on return.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        run.err = "did not run: " + process.errorString().toUtf8();
    else
        run = {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    return run;
}

// A tool the checks need; scripts/install-deps installs it.
QString Tool(const QString& name)
{
    // The warning only explains an empty path. The callers check for it, so a missing tool fails
    // the test and does not skip it.
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        qWarning("%s is missing (scripts/install-deps installs it)", qPrintable(name));
    return path;
}

// Gives paths relative to root in sorted order, so lists from different roots can be compared.
// Hidden files and, through QDir::System, broken links are listed too, but folders are not, so an
// empty one does not show.
QStringList FilesBelow(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// A file that cannot be opened reads as empty, so callers must compare with content that is not
// empty.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// gzip writes to its output with -dc and leaves the installed file as it is. A failure gives an
// empty array, which the callers' content checks then refuse.
QByteArray Gunzipped(const QString& path)
{
    const TRun run = Run(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    return run.exitCode == 0 ? run.out : QByteArray();
}

// The keys of a desktop entry's main group.
QMap<QString, QString> DesktopEntry(const QString& path)
{
    QMap<QString, QString> entry;
    for (const QString& line : QString::fromUtf8(Contents(path)).split(QLatin1Char('\n'))) {
        // Split at the first equals sign, so a value may hold more of them. A translated key keeps
        // its language, as in "Comment[ko]".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Above 0 leaves out lines without an equals sign (-1), such as group headers and empty
        // lines, and those with nothing before it (0).
        if (equals > 0 && !line.startsWith(QLatin1Char('#')))
            entry.insert(line.left(equals), line.mid(equals + 1));
    }
    return entry;
}

bool HasHangul(const QString& text)
{
    // The range is that of the composed Hangul syllables. One is enough to show that a value is
    // not just the English text.
    return text.contains(QRegularExpression(QStringLiteral("[\\x{AC00}-\\x{D7A3}]")));
}

} // namespace

// Qt Test calls initTestCase first and runs no other test if it fails, so the tests can count on
// both installs. A slot ending in _data supplies the rows for the one of the same name. The
// temporary folder goes with the object and takes both trees along.
class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir work;
    QString prefix; // installed with --prefix
    QString staged; // installed with DESTDIR and --prefix /usr

    // Content checks look at the --prefix tree only; the staged tree is checked for its file list.
    QString Installed(const QString& relative) const { return prefix + QLatin1Char('/') + relative; }

private slots:
    void initTestCase();
    void installsExactlyTheProgramAndItsDesktopFiles_data();
    void installsExactlyTheProgramAndItsDesktopFiles();
    void installedConverterRuns();
    void desktopEntryStartsTheProgram();
    void metainfoDescribesTheSameApplication();
    void iconsAreTheWindowsDrawing_data();
    void iconsAreTheWindowsDrawing();
    void manualPagesRender_data();
    void manualPagesRender();
    void manualPageNamesEveryConverterOption();
    void copyrightAndChangelog();
};

void TestInstall::initTestCase()
{
    QVERIFY(work.isValid());
    prefix = work.filePath(QStringLiteral("prefix"));
    staged = work.filePath(QStringLiteral("staged"));
    // The first round installs straight into prefix. The second has the prefix /usr but puts
    // DESTDIR before it, so its files land in staged/usr and not in the system's own /usr.
    for (const auto& [destDir, installPrefix] :
        {std::pair(QString(), prefix), std::pair(staged, QStringLiteral("/usr"))}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A DESTDIR inherited from the caller would be put before the first round's prefix as
        // well, and its files would not be where the tests look.
        environment.remove(QStringLiteral("DESTDIR"));
        if (!destDir.isEmpty())
            environment.insert(QStringLiteral("DESTDIR"), destDir);
        const TRun run = Run(QStringLiteral(CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"), installPrefix},
            environment);
        // The macro returns at the first failure, so the second install is not tried after a
        // failed first one.
        QVERIFY2(run.exitCode == 0, run.err.constData());
    }
}

void TestInstall::installsExactlyTheProgramAndItsDesktopFiles_data()
{
    // The roots are relative to the temporary folder, because the test resolves them with
    // work.filePath.
    QTest::addColumn<QString>("root");
    QTest::newRow("--prefix") << QStringLiteral("prefix");
    QTest::newRow("DESTDIR with --prefix /usr") << QStringLiteral("staged/usr");
}

void TestInstall::installsExactlyTheProgramAndItsDesktopFiles()
{
    QFETCH(QString, root);
    // The lists must be equal, so a new installed file fails the test until it is named here, just
    // as a missing one does.
    QStringList expected = {
        QStringLiteral("bin/kelvo"),
        QStringLiteral("bin/kelvo-convert"),
        QStringLiteral("share/applications/%1.desktop").arg(AppId),
        QStringLiteral("share/doc/kelvo/changelog.gz"),
        QStringLiteral("share/doc/kelvo/copyright"),
        QStringLiteral("share/man/man1/kelvo-convert.1.gz"),
        QStringLiteral("share/man/man1/kelvo.1.gz"),
        QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId),
    };
    // The first arg fills both %1, the second %2: size 16 gives
    // share/icons/hicolor/16x16/apps/org.example.Kelvo.png.
    for (int size : IconSizes)
        expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId);
    // FilesBelow sorts in the same QString order, without which equal sets could compare as
    // different.
    expected.sort();
    QCOMPARE(FilesBelow(work.filePath(root)), expected);
    // Nothing of the staged install lands outside DESTDIR.
    QCOMPARE(QDir(staged).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("usr")});
}

void TestInstall::installedConverterRuns()
{
    const QString converter = Installed(QStringLiteral("bin/kelvo-convert"));
    // The line break belongs to the comparison, so a longer version that merely begins with this
    // one does not pass.
    QVERIFY(Run(converter, {QStringLiteral("--version")}).out.startsWith("kelvo-convert " KELVO_VERSION "\n"));

    const QString input = work.filePath(QStringLiteral("novel.txt"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("  one\n  two\n\n\nthree\n") > 0);
    file.close();
    // The input exercises several rules at once: the leading spaces go, two blank lines become
    // one, and LF becomes CR LF. The result is looked for beside the input under a prefixed name.
    const TRun run = Run(converter, {QStringLiteral("-l"), QStringLiteral("2"), QStringLiteral("-b"), input});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(Contents(work.filePath(QStringLiteral("[변환] novel.txt"))), QByteArray("one\r\ntwo\r\n\r\nthree\r\n"));
}

void TestInstall::desktopEntryStartsTheProgram()
{
    const QString path = Installed(QStringLiteral("share/applications/%1.desktop").arg(AppId));
    const QMap<QString, QString> entry = DesktopEntry(path);
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("zaz uz er"));
    // X11 window class of the running program: the application name.
    QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), ApplicationTitle);
    // The program opens no file named on its command line, so no %f or %u.
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("kelvo"));
    // Exec holds a bare name without a folder, so the file it stands for is checked here on its
    // own.
    QVERIFY(QFileInfo(Installed(QStringLiteral("bin/kelvo"))).isExecutable());
    QCOMPARE(entry.value(QStringLiteral("Icon")), AppId);
    // The key is also the failure message, which tells which of the three lacks Korean text.
    for (const char* key : {"GenericName[ko]", "Comment[ko]", "Keywords[ko]"})
        QVERIFY2(HasHangul(entry.value(QLatin1String(key))), key);
    QVERIFY(entry.value(QStringLiteral("Keywords")).contains(QStringLiteral("Korean")));
    // Found by the project's name in a menu's search, whose entry is named otherwise.
    for (const char* key : {"Keywords", "Keywords[ko]"})
        QVERIFY2(entry.value(QLatin1String(key)).split(u';').contains(QStringLiteral("Kelvo")), key);
    QVERIFY(!entry.value(QStringLiteral("Categories")).isEmpty());

    const QString validator = Tool(QStringLiteral("desktop-file-validate"));
    QVERIFY(!validator.isEmpty());
    const TRun run = Run(validator, {path});
    // The validator can print warnings and still exit with 0, so silence on both streams is
    // required too.
    QVERIFY2(run.exitCode == 0 && run.out.isEmpty() && run.err.isEmpty(), (run.out + run.err).constData());
}

void TestInstall::metainfoDescribesTheSameApplication()
{
    const QString path = Installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId));
    QString id;
    QString launchable;
    QString newestRelease;
    QStringList summaryLanguages;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // The last id and the last launchable count, but the first release with a version does. The
    // file must therefore list its newest release first.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("id"))
            id = xml.readElementText();
        else if (name == QLatin1String("launchable"))
            launchable = xml.readElementText();
        else if (name == QLatin1String("summary"))
            summaryLanguages << xml.attributes().value(QStringLiteral("xml:lang")).toString();
        else if (name == QLatin1String("release") && newestRelease.isEmpty())
            newestRelease = xml.attributes().value(QStringLiteral("version")).toString();
    }
    // The loop also ends when the XML is malformed, as atEnd is then true, so the values are
    // compared only after this check.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(id, AppId);
    QCOMPARE(launchable, AppId + QStringLiteral(".desktop"));
    QCOMPARE(newestRelease, QStringLiteral(KELVO_VERSION));
    // A summary without xml:lang adds an empty string. Exactly two are expected, the untranslated
    // one first and the Korean one second.
    QCOMPARE(summaryLanguages, (QStringList{QString(), QStringLiteral("ko")}));

    const QString validator = Tool(QStringLiteral("appstreamcli"));
    QVERIFY(!validator.isEmpty());
    // With --no-net the result does not depend on a network connection.
    const TRun run = Run(validator, {QStringLiteral("validate"), QStringLiteral("--no-net"), path});
    // Here the exit code alone decides, and the output serves only as the message.
    QVERIFY2(run.exitCode == 0, (run.out + run.err).constData());
}

void TestInstall::iconsAreTheWindowsDrawing_data()
{
    QTest::addColumn<int>("size");
    for (int size : IconSizes)
        QTest::addRow("%dx%d", size, size) << size;
}

void TestInstall::iconsAreTheWindowsDrawing()
{
    QFETCH(int, size);
    // A missing or unreadable file gives a null image, which the size comparison below refuses.
    const QImage icon(Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId)));
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    // Images of different pixel formats compare as unequal even when they look the same, so both
    // sides are brought to ARGB32 first.
    QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32),
        ApplicationIconPixmap(size).toImage().convertToFormat(QImage::Format_ARGB32));
    // At this size the pixmap taken from ApplicationIcon must match the installed file as well,
    // not only the one drawn by ApplicationIconPixmap.
    if (size == 32)
        QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32),
            ApplicationIcon().pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32));
}

void TestInstall::manualPagesRender_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("kelvo") << QStringLiteral("kelvo");
    QTest::newRow("kelvo-convert") << QStringLiteral("kelvo-convert");
}

// As lintian renders them: any troff warning fails.
void TestInstall::manualPagesRender()
{
    QFETCH(QString, program);
    const QString man = Tool(QStringLiteral("man"));
    QVERIFY(!man.isEmpty());
    // A fixed locale and a width of 80 columns keep the page the same whatever the environment of
    // the caller.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    // With -l man reads the given file and does not search for an installed page of that name.
    const TRun run = Run(man,
        {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
            Installed(QStringLiteral("share/man/man1/%1.1.gz").arg(program))},
        environment);
    // Warnings go to the error stream and may leave the exit code at 0, so that stream must be
    // empty.
    QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), run.err.constData());
    const QString page = QString::fromUtf8(run.out);
    QVERIFY2(page.contains(program + QStringLiteral(" - ")), qPrintable(page));
    QVERIFY2(page.contains(QStringLiteral("Kelvo " KELVO_VERSION)), qPrintable(page));
}

void TestInstall::manualPageNamesEveryConverterOption()
{
    // The converter's own help is the list to check against, so a long option added there fails
    // this test until the page names it.
    const TRun help = Run(Installed(QStringLiteral("bin/kelvo-convert")), {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // In troff source a hyphen is written \-.
    const QString page = QString::fromUtf8(Gunzipped(Installed(QStringLiteral("share/man/man1/kelvo-convert.1.gz"))))
                             .replace(QStringLiteral("\\-"), QStringLiteral("-"));
    // A match ends at the first character that is neither a small letter nor a hyphen, so an
    // equals sign or a value after the option is left out. Short options are not checked.
    const QRegularExpression longOption(QStringLiteral("--[a-z-]+"));
    int options = 0;
    for (const QRegularExpressionMatch& match : longOption.globalMatch(QString::fromUtf8(help.out))) {
        ++options;
        QVERIFY2(page.contains(match.captured()), qPrintable(match.captured()));
    }
    // Without matches the loop would check nothing and pass, so a least number is asked for. An
    // option mentioned twice in the help counts twice.
    QVERIFY(options >= 10);
}

void TestInstall::copyrightAndChangelog()
{
    // The three checks pin the header, the start of the licence and its last line, so a text cut
    // off at the end fails.
    const QByteArray copyright = Contents(Installed(QStringLiteral("share/doc/kelvo/copyright")));
    QVERIFY(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    QVERIFY(
        copyright.contains("\nCopyright: 2026 the Kelvo developers\nLicense: Expat\n Permission is hereby granted"));
    QVERIFY(copyright.endsWith(" SOFTWARE.\n"));

    // The topmost changelog entry must carry the version being built, so raising the version calls
    // for a new entry.
    QVERIFY(
        Gunzipped(Installed(QStringLiteral("share/doc/kelvo/changelog.gz"))).startsWith("kelvo (" KELVO_VERSION ") "));
}

// Creates the application object before the tests run, which the pixmaps in the icon test need.
QTEST_MAIN(TestInstall)
#include "test_install.moc"
