// The document commands through the window's own handlers, with real files and the real
// file dialogs, which a scripted user drives.

#include "DocumentText.h"
#include "SmallDisk.h"
#include "desktop/AccessibleEvents.h"
#include "dialogs/ErrorReport.h"
#include "dialogs/FileDialogs.h"
#include "formMain.h"
#include "view/DocumentView.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

const QString TextType = QStringLiteral("텍스트 파일(*.txt)");
const QString AllFilesType = QStringLiteral("모든 파일(*.*)");
// The first line of a failed save's message; the tests add a line break and the system's reason.
const QString SaveFailed = QStringLiteral("저장하지 못했습니다!");

// The system's words for an error number, as the boxes show them below their message.
QString Reason(int code)
{
    // The reason is worked out at run time and not spelled out, as its wording differs between
    // systems.
    return QString::fromStdString(std::generic_category().message(code));
}

// Expectations made here rest on the program's own encoder. Where bytes are written out by hand,
// as in saveTellsOfReplacedCharacters, they do not.
QByteArray Cp949(const QString& text)
{
    return kelvo::window::EncodeText(text, kelvo::documents::TTextEncoding::Cp949);
}

QByteArray Utf8(const QString& text)
{
    return text.toUtf8();
}

// Replaces what the file held. A failed check is recorded but returns from this helper alone, so
// the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // The marker text keeps a file that is missing or cannot be read apart from an empty one,
    // which gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// ---- the scripted user: each step acts on the dialog that the next modal loop shows

using TFileDialogStep = std::function<void(QFileDialog&)>;

// The name is the one Qt gives this field in its own dialog; a native dialog has no such child.
// dialogsAreSetUpAsStated checks that native dialogs are off.
QLineEdit& FileNameEdit(QFileDialog& dialog)
{
    return *dialog.findChild<QLineEdit*>("fileNameEdit");
}

void ChooseFileType(QFileDialog& dialog, int index)
{
    auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo");
    combo->setCurrentIndex(index);
    // Setting the index from code does not emit activated, the signal by which Qt's dialog applies
    // a type's filter. It is emitted by hand, as a user's choice would do.
    emit combo->activated(index);
}

// Going through the button and not accept() runs the dialog as a user does, with the default
// extension and the question before replacing.
void ClickAccept(QFileDialog& dialog)
{
    const auto button
        = dialog.acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save;
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
}

// A step that leaves its dialog open (a refused replacement, a failed check) is followed by
// Cancel, so that no test can hang in a dialog.
void OnFileDialog(TFileDialogStep step)
{
    // Called before the command that opens the dialog. The command does not return while the
    // dialog is open, so the step waits in the event queue until the dialog's loop takes it. It is
    // copied into the timer because this function has returned by then.
    QTimer::singleShot(0, qApp, [step] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // qFail records the failure without leaving the test, hence the return after it.
            QTest::qFail("no file dialog is shown", __FILE__, __LINE__);
            return;
        }
        step(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

void AnswerQuestion(QMessageBox::StandardButton answer)
{
    // Has to be queued before the click that raises the question, since that click does not return
    // until the question is answered.
    QTimer::singleShot(0, qApp, [answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTest::qFail("no question is asked", __FILE__, __LINE__);
            return;
        }
        box->button(answer)->click();
    });
}

// Types name (a full path or a name in the dialog's folder) and confirms.
TFileDialogStep Choose(const QString& name)
{
    // The name is captured by value: the step runs after Choose has returned.
    return [name](QFileDialog& dialog) {
        FileNameEdit(dialog).setText(name);
        ClickAccept(dialog);
    };
}

// Confirms an existing file's name and answers the question whether to replace it.
TFileDialogStep ChooseExisting(const QString& name, QMessageBox::StandardButton answer)
{
    return [name, answer](QFileDialog& dialog) {
        AnswerQuestion(answer);
        Choose(name)(dialog);
    };
}

TFileDialogStep ConfirmAsProposed()
{
    // Leaves name, folder and type untouched, so what is saved shows what the dialog proposed.
    return [](QFileDialog& dialog) { ClickAccept(dialog); };
}

TFileDialogStep Cancel()
{
    return [](QFileDialog& dialog) { dialog.reject(); };
}

// What a dialog showed when it opened.
struct TDialogView {
    QString folder;
    QString fileName;
    QString fileType;
};

// Notes the dialog's state before the step then can change it. The view is held by reference, so
// it must outlive the dialog; with no second step the dialog is cancelled.
TFileDialogStep LookAt(TDialogView& seen, TFileDialogStep then = Cancel())
{
    return [&seen, then](QFileDialog& dialog) {
        seen = {dialog.directory().absolutePath(), FileNameEdit(dialog).text(), dialog.selectedNameFilter()};
        then(dialog);
    };
}

// True when the dialog's file list shows a file of that name.
bool Lists(QFileDialog& dialog, const QString& name)
{
    // The model reads a folder in the background, so a file may be missing at first. Callers wait
    // with QTRY_VERIFY where they expect a name.
    auto* model = dialog.findChild<QFileSystemModel*>("qt_filesystem_model");
    const QModelIndex folder = model->index(dialog.directory().absolutePath());
    // The rows are those the chosen file type lets through, so a name can be absent here although
    // the file exists.
    for (int row = 0; row < model->rowCount(folder); ++row)
        if (model->index(row, 0, folder).data().toString() == name)
            return true;
    return false;
}

// ---- the window's state of the command table

struct TWindowState {
    QString caption;
    QString documentPath;
    QByteArray source;
    QByteArray converted;
    bool convertButton, convertItem, saveButton, saveItem;
    int page;
    // Compares every field, so a test that changes a few fields of an earlier state also checks
    // that all the others stayed as they were.
    bool operator==(const TWindowState&) const = default;
};

// QCOMPARE finds this by the argument's type and prints it on a failure. Texts appear by their
// size, so two states that differ in content of equal length print alike.
char* toString(const TWindowState& s)
{
    return QTest::toString(QStringLiteral("caption '%1', path '%2', source %3 bytes, converted %4 "
                                          "bytes, convert %5/%6, save %7/%8, page %9")
                               .arg(s.caption, s.documentPath)
                               .arg(s.source.size())
                               .arg(s.converted.size())
                               .arg(s.convertButton)
                               .arg(s.convertItem)
                               .arg(s.saveButton)
                               .arg(s.saveItem)
                               .arg(s.page));
}

TWindowState StateOf(const TMainForm& form)
{
    // The values follow the order of the fields in TWindowState. The four flags are all bool, so
    // swapping two of them would still compile. The texts are copied, so later commands cannot
    // change a state already taken.
    return {form.windowTitle(), form.DocumentPath(), form.RxRichEdit1->Text().toByteArray(),
        form.RxRichEdit2->Text().toByteArray(), form.ToolButton3->isEnabled(), form.C1->isEnabled(),
        form.ToolButton2->isEnabled(), form.N9->isEnabled(), form.PageControl1->currentIndex()};
}

} // namespace

// A test queues what the user will do with OnFileDialog, runs the window's handler, and then
// compares files, window state and collected texts. init gives each test and data row a new folder
// and a new main window.
class TestDocumentCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogsAreSetUpAsStated();
    void dialogsKeepOnlyConfirmedChoices();
    void allFilesTypeListsEveryFileAndKeepsTheName();
    void sideBarListsThePlacesThatExist();
    void removableVolumes_data();
    void removableVolumes();

    void openConvertSave_data();
    void openConvertSave();
    void openCancelledChangesNothing();
    void openFailureIsReportedWithItsReason_data();
    void openFailureIsReportedWithItsReason();
    void openTakesFirstOfSeveralFiles();
    void completionListClosesBeforeTheDialog();
    void openTypedName_data();
    void openTypedName();
    void convertReplacesOnlyTheConvertedText();
    void convertIsAnnouncedWhereTheFocusIsElsewhere();
    void convertStoppedByNulSaysWhere_data();
    void convertStoppedByNulSaysWhere();
    void newResetsTheDocument();

    void saveCancelledWritesNothing();
    void saveTellsOfReplacedCharacters();
    void saveAsksBeforeReplacing();
    void saveOntoReadOnlyFileShowsOnlyTheMessage();
    void saveOntoFullDiskKeepsTheOldFile_data();
    void saveOntoFullDiskKeepsTheOldFile();
    void saveWithFolderFlushFailingSaysSaved();
    void saveWaitsForAConversionOfTheDocumentNowOpen();
    void saveProposal_data();
    void saveProposal();
    void saveAddsDefaultExtension();
    void richTextIsReadAndWritten();

private:
    QString Path(const QString& name) const { return FFolder->filePath(name); }
    // Writes a document and opens it through the open dialog.
    void OpenDocument(const QString& name, const QByteArray& bytes);
    void Tick(const QStringList& checkBoxes);

    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<TMainForm> FForm;
    // Errors that reach the window's reporting land here, and messages to the user in FMessages.
    // Tests compare whole lists, so an unexpected or repeated text fails them, and an empty list
    // means that nothing was said.
    QStringList FReports;
    QStringList FMessages;
};

void TestDocumentCommands::initTestCase()
{
    // Qt's file dialog remembers folders in the user's settings; keep those of the tester apart.
    QStandardPaths::setTestModeEnabled(true);
}

void TestDocumentCommands::init()
{
    FFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(FFolder->isValid());
    FReports.clear();
    FMessages.clear();
    // Both sinks are in place before the window is built, so that nothing it says from then on is
    // missed or shown in a box that waits for an answer.
    SetReportSink([this](const QString& text) { FReports << text; });
    SetMessageSink([this](const QString& text) { FMessages << text; });
    FForm = std::make_unique<TMainForm>();
}

void TestDocumentCommands::cleanup()
{
    // A step whose dialog never came fails here rather than in a later test.
    QCoreApplication::processEvents();
    // The window goes first, while the sinks and the folder it may still use exist; then the
    // sinks, which hold this object.
    FForm.reset();
    SetReportSink(nullptr);
    SetMessageSink(nullptr);
    FFolder.reset();
}

// Opening through the dialog also leaves it in the test's folder. Tests rely on that when they
// later type a bare name such as "out.txt".
void TestDocumentCommands::OpenDocument(const QString& name, const QByteArray& bytes)
{
    WriteFile(Path(name), bytes);
    OnFileDialog(Choose(Path(name)));
    FForm->ToolButton1Click();
}

void TestDocumentCommands::Tick(const QStringList& checkBoxes)
{
    for (const QString& name : checkBoxes) {
        // Finds a check box by its object name; a misspelled name fails here with that name in the
        // output.
        auto* box = FForm->findChild<QCheckBox*>(name);
        QVERIFY2(box, qPrintable(name));
        box->setChecked(true);
    }
}

void TestDocumentCommands::dialogsAreSetUpAsStated()
{
    // Built at their first use only, then kept.
    QVERIFY(FForm->findChildren<QFileDialog*>().isEmpty());
    // Equal addresses at two calls, and one child dialog afterwards, show that the second call
    // builds nothing.
    QCOMPARE(&FForm->OpenDialog1(), &FForm->OpenDialog1());
    QCOMPARE(FForm->findChildren<QFileDialog*>().size(), 1);

    const QStringList fileTypes{TextType, AllFilesType};
    TOpenDialog& open = FForm->OpenDialog1();
    TSaveDialog& save = FForm->SaveDialog1();
    for (QFileDialog* dialog : {static_cast<QFileDialog*>(&open), static_cast<QFileDialog*>(&save)}) {
        QCOMPARE(dialog->parent(), FForm.get());
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->nameFilters(), fileTypes);
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("txt"));
        // AnyFile lets the open dialog return the name of a file that does not exist. Without it
        // the dialog would refuse the name itself and the window could not report the failure.
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    }
    QCOMPARE(open.objectName(), QStringLiteral("OpenDialog1"));
    QCOMPARE(save.objectName(), QStringLiteral("SaveDialog1"));
    QCOMPARE(open.windowTitle(), QStringLiteral("문서파일 선택(여러게 선택가능)"));
    QCOMPARE(save.windowTitle(), QStringLiteral("Save As")); // Qt's own
    QCOMPARE(open.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(save.acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(!save.testOption(QFileDialog::DontConfirmOverwrite));
    // In AnyFile mode Qt lets one file be selected. Both views are therefore checked for extended
    // selection, which openTakesFirstOfSeveralFiles needs.
    for (const char* view : {"listView", "treeView"})
        QCOMPARE(open.findChild<QAbstractItemView*>(view)->selectionMode(), QAbstractItemView::ExtendedSelection);

    TDialogView seen;
    OnFileDialog(LookAt(seen));
    // LookAt cancels by default, so Execute has to give false.
    QVERIFY(!open.Execute());
    QCOMPARE(seen.fileType, TextType);
    QCOMPARE(seen.fileName, QString());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestDocumentCommands::dialogsKeepOnlyConfirmedChoices()
{
    TOpenDialog& open = FForm->OpenDialog1();
    const QString chosen = Path("a.txt");
    WriteFile(chosen, "a");
    // Confirms with the second file type chosen, so that the type kept can be told from the one a
    // new dialog starts with.
    OnFileDialog([&](QFileDialog& dialog) {
        ChooseFileType(dialog, 1);
        Choose(chosen)(dialog);
    });
    QVERIFY(open.Execute());
    QCOMPARE(open.FileName(), chosen);

    // The next use starts from the kept choice; what a cancelled use changed is dropped.
    TDialogView second;
    // The view is taken before the changes, so second shows what the confirmed use left. The
    // changes are then cancelled, and third must show the same again.
    OnFileDialog(LookAt(second, [](QFileDialog& dialog) {
        ChooseFileType(dialog, 0);
        FileNameEdit(dialog).setText("other.txt");
        dialog.reject();
    }));
    QVERIFY(!open.Execute());
    TDialogView third;
    OnFileDialog(LookAt(third));
    QVERIFY(!open.Execute());

    // The dialog shows folder and name apart, while FileName() gives the full path.
    const TDialogView kept{FFolder->path(), "a.txt", AllFilesType};
    for (const TDialogView& seen : {second, third}) {
        QCOMPARE(seen.folder, kept.folder);
        QCOMPARE(seen.fileName, kept.fileName);
        QCOMPARE(seen.fileType, kept.fileType);
    }
    QCOMPARE(open.FileName(), chosen);
}

void TestDocumentCommands::allFilesTypeListsEveryFileAndKeepsTheName()
{
    WriteFile(Path("a.txt"), "a");
    WriteFile(Path("README"), "r");
    TSaveDialog& save = FForm->SaveDialog1();
    save.SetInitialDir(FFolder->path());
    save.SetFileName("b.txt");
    // Both flags start with the value that fails the test, so a step that breaks off early cannot
    // pass it.
    bool readmeAmongText = true;
    bool readmeAmongAll = false;
    QString nameAfterSwitch;
    OnFileDialog([&](QFileDialog& dialog) {
        // Waits for a.txt first: README missing from a list that has not loaded yet would prove
        // nothing.
        QTRY_VERIFY(Lists(dialog, "a.txt"));
        readmeAmongText = Lists(dialog, "README");
        ChooseFileType(dialog, 1);
        // Changing the type to all files must not alter the proposed b.txt.
        nameAfterSwitch = FileNameEdit(dialog).text();
        QTRY_VERIFY(Lists(dialog, "README"));
        readmeAmongAll = true;
    });
    QVERIFY(!save.Execute());
    QVERIFY(!readmeAmongText);
    QVERIFY(readmeAmongAll);
    QCOMPARE(nameAfterSwitch, QStringLiteral("b.txt"));
}

// Home and its usual folders where they exist (mounted readers are read from the mount table);
// the columns of the detail view as wide as what they show.
void TestDocumentCommands::sideBarListsThePlacesThatExist()
{
    const QByteArray home = qgetenv("HOME");
    // The test's folder stands in for home, set before this window's open dialog is first used and
    // its side bar read. Documents and Downloads are made in it, Desktop is not.
    qputenv("HOME", QFile::encodeName(FFolder->path()));
    for (const char* folder : {"Documents", "Downloads"})
        QVERIFY(QDir(FFolder->path()).mkdir(folder));
    WriteFile(Path("a document with a long name, longer than the column starts.txt"), "a");
    QList<QUrl> places;
    bool columnsFit = false;
    TOpenDialog& open = FForm->OpenDialog1();
    open.SetInitialDir(FFolder->path());
    OnFileDialog([&](QFileDialog& dialog) {
        places = dialog.sidebarUrls();
        dialog.setViewMode(QFileDialog::Detail);
        auto* view = dialog.findChild<QTreeView*>("treeView");
        QTRY_VERIFY(Lists(dialog, "Documents"));
        const auto fits = [view] {
            // The call goes through QAbstractItemView, where sizeHintForColumn is public;
            // QTreeView declares its own as protected.
            for (int column = 0; column < view->header()->count(); ++column)
                if (view->columnWidth(column) < static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column))
                    return false;
            return true;
        };
        QTRY_VERIFY(fits());
        columnsFit = true;
    });
    QVERIFY(!open.Execute());
    // Put back before the places are checked, as a failed check returns at once and would leave
    // the test's folder as home for later tests.
    qputenv("HOME", home);
    QVERIFY(places.contains(QUrl::fromLocalFile(FFolder->path())));
    QVERIFY(places.contains(QUrl::fromLocalFile(Path("Documents"))));
    QVERIFY(places.contains(QUrl::fromLocalFile(Path("Downloads"))));
    QVERIFY(!places.contains(QUrl::fromLocalFile(Path("Desktop"))));
    QVERIFY(columnsFit);
}

void TestDocumentCommands::removableVolumes_data()
{
    // The answer is drawn from the path alone, so none of these volumes has to exist on the
    // machine that runs the test.
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("removable");
    QTest::newRow("a reader under /media") << "/media/user/KOBOeReader" << true;
    QTest::newRow("under /run/media") << "/run/media/user/SD CARD" << true;
    QTest::newRow("the root") << "/" << false;
    QTest::newRow("a system mount") << "/boot/efi" << false;
    QTest::newRow("another drive") << "E:/" << true;
}

void TestDocumentCommands::removableVolumes()
{
    QFETCH(QString, root);
    QTEST(IsRemovableVolume(root), "removable");
}

void TestDocumentCommands::openConvertSave_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QByteArray>("saved");

    // CR LF, a lone CR and a lone LF each end a line here, and each becomes CR LF. The last line
    // has no break and gains one.
    QTest::newRow("cp949, mixed breaks, no option")
        << Cp949("가나\r\n다라\r마바\n사아") << QStringList{} << Cp949("가나\r\n다라\r\n마바\r\n사아\r\n");
    // CheckBox9 joins lines up to a blank one and CheckBox13 puts a space before each. The first
    // three lines become " 가나 다라 마바", the blank line ends the paragraph, and " 사아" starts the
    // next.
    QTest::newRow("cp949, mixed breaks, joined with spaces")
        << Cp949("가나\r\n다라\r마바\n\n사아\r") << QStringList{"CheckBox9", "CheckBox13"}
        << Cp949(" 가나 다라 마바\r\n 사아\r\n");
    // The first LF ends the first line; LF, CR LF and LF after it are three blank lines, of which
    // CheckBox8 leaves one.
    QTest::newRow("utf-8, blank lines collapsed")
        << Utf8("첫 줄\n\n\r\n\n둘째 줄") << QStringList{"CheckBox8"} << Utf8("첫 줄\r\n\r\n둘째 줄\r\n");
    // The byte-order mark is written back, and without CheckBox13 the joined lines meet with no
    // space between.
    QTest::newRow("utf-8 with byte-order mark, joined")
        << "\xEF\xBB\xBF" + Utf8("첫 줄\n둘째 줄\n") << QStringList{"CheckBox9"}
        << "\xEF\xBB\xBF" + Utf8("첫 줄둘째 줄\r\n");
}

void TestDocumentCommands::openConvertSave()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, ticked);
    QFETCH(QByteArray, saved);

    OpenDocument("novel.txt", document);
    QCOMPARE(FReports, QStringList{});
    Tick(ticked);
    FForm->ToolButton3Click();
    QCOMPARE(FForm->PageControl1->currentIndex(), 1);
    // No override cursor may be left once the conversion is done.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    // A bare name is taken in the dialog's folder, which is the document's.
    OnFileDialog(Choose("out.txt"));
    FForm->ToolButton2Click();
    QCOMPARE(ReadFile(Path("out.txt")), saved);
    QCOMPARE(FMessages, QStringList{});
}

void TestDocumentCommands::openCancelledChangesNothing()
{
    OpenDocument("novel.txt", "a\r\nb");
    FForm->ToolButton3Click();
    // Taken after a conversion, so the converted text, its page and the enabled save commands have
    // to survive the cancel as well.
    const TWindowState before = StateOf(*FForm);

    OnFileDialog(Cancel());
    FForm->ToolButton1Click();
    QCOMPARE(StateOf(*FForm), before);
}

void TestDocumentCommands::openFailureIsReportedWithItsReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.txt" << Reason(ENOENT);
#ifdef Q_OS_UNIX
    // This reason is the program's own wording, not the system's for an error number.
    QTest::newRow("a pipe") << "pipe.txt"
                            << "not a regular file";
#endif
}

// The stated text, and the system's reason below it; the earlier document stays on view, and
// its conversion goes with the path that named it.
void TestDocumentCommands::openFailureIsReportedWithItsReason()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
#ifdef Q_OS_UNIX
    // No program writes to this pipe. An ordinary open for reading would wait for a writer, so the
    // pipe has to be refused without such a wait.
    QCOMPARE(mkfifo(QFile::encodeName(Path("pipe.txt")).constData(), 0600), 0);
#endif
    OpenDocument("novel.txt", "a\r\nb");
    FForm->ToolButton3Click();
    TWindowState expected = StateOf(*FForm);

    OnFileDialog(Choose(Path(name)));
    FForm->ToolButton1->click(); // through the window's connection, which reports

    QCOMPARE(FReports, QStringList{"Cannot open file " + Path(name) + ".\n" + reason});
    // The path changes to the name that failed, while caption and source, left alone in expected,
    // stay those of novel.txt.
    expected.documentPath = Path(name);
    expected.page = 0;
    expected.converted.clear();
    expected.saveButton = expected.saveItem = false;
    QCOMPARE(StateOf(*FForm), expected);
}

void TestDocumentCommands::openTakesFirstOfSeveralFiles()
{
    const QStringList names{"one.txt", "two.txt", "three.txt"};
    // Each file holds its own name, so the text on view tells which one was opened.
    for (const QString& name : names)
        WriteFile(Path(name), name.toUtf8());
    QString firstReturned;
    OnFileDialog([&](QFileDialog& dialog) {
        dialog.setDirectory(FFolder->path());
        auto* model = dialog.findChild<QFileSystemModel*>("qt_filesystem_model");
        QItemSelectionModel* selection = dialog.findChild<QAbstractItemView*>("listView")->selectionModel();
        for (const QString& name : names)
            selection->select(model->index(Path(name)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The test does not assume which file the dialog puts first; it notes the dialog's answer
        // and expects the window to use that one.
        firstReturned = dialog.selectedFiles().value(0);
        // If not all three are selected, nothing is confirmed. OnFileDialog then cancels, and the
        // check of the document's path fails.
        if (dialog.selectedFiles().size() == names.size())
            ClickAccept(dialog);
    });
    FForm->ToolButton1Click();

    QVERIFY(names.contains(QFileInfo(firstReturned).fileName()));
    QCOMPARE(FForm->DocumentPath(), firstReturned);
    QCOMPARE(FForm->windowTitle(), QFileInfo(firstReturned).fileName());
    QCOMPARE(FForm->RxRichEdit1->Text(), QFileInfo(firstReturned).fileName().toUtf8());
}

// A list still open when its dialog closes leaves the main window inactive to assistive
// technology, which then falls silent on it.
void TestDocumentCommands::completionListClosesBeforeTheDialog()
{
    WriteFile(Path("novel.txt"), "text");
    FForm->show();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    bool listShown = false;
    // Starts as true, so the test passes only if the watch has seen the dialog hide with the list
    // already closed.
    bool listOpenAtClose = true;
    OnFileDialog([&](QFileDialog& dialog) {
        QLineEdit& name = FileNameEdit(dialog);
        QAbstractItemView* list = name.completer()->popup();
        struct TCloseWatch : QObject {
            QAbstractItemView* list;
            bool* openAtClose;
            bool eventFilter(QObject*, QEvent* event) override
            {
                // The hide event comes as the dialog closes, which is the moment that counts;
                // looking after the command would miss a list that closed too late.
                if (event->type() == QEvent::Hide)
                    *openAtClose = list->isVisible();
                return false;
            }
        } watch;
        watch.list = list;
        watch.openAtClose = &listOpenAtClose;
        dialog.installEventFilter(&watch);
        dialog.setDirectory(FFolder->path());
        // The completion works on the dialog's files, so typing waits until the file is listed.
        QTRY_VERIFY(Lists(dialog, "novel.txt"));
        QTest::keyClicks(&name, "nov");
        QTRY_VERIFY(list->isVisible());
        listShown = true;
        // The list is a window of its own, so the key is sent to that window and not to the name
        // field.
        QTest::keyClick(list->window()->windowHandle(), Qt::Key_Down); // the key goes to the list
        QCOMPARE(name.text(), QStringLiteral("novel.txt"));
        QVERIFY(list->isVisible());
        // Enter in the list confirms the dialog with the list still open; how the key gets
        // there depends on the window system.
        QMetaObject::invokeMethod(&dialog, "accept");
        QTRY_VERIFY(!dialog.isVisible());
        dialog.removeEventFilter(&watch);
    });
    FForm->ToolButton1Click();
    QVERIFY(listShown);
    QVERIFY(!listOpenAtClose);
    QCOMPARE(FForm->DocumentPath(), Path("novel.txt"));
}

void TestDocumentCommands::openTypedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened");

    // The rows hold one rule: ".txt" is added only where the typed name has no extension and
    // nothing of that name exists. "novel" exists and stays; "draft" does not and becomes
    // "draft.txt". A pipe or a device counts as existing.
    QTest::newRow("with extension") << "novel.txt"
                                    << "novel.txt";
    QTest::newRow("other extension") << "novel.rtf"
                                     << "novel.rtf";
    QTest::newRow("existing, without extension") << "novel"
                                                 << "novel";
    QTest::newRow("missing, without extension") << "draft"
                                                << "draft.txt";
#ifdef Q_OS_UNIX
    QTest::newRow("a pipe, without extension") << "pipe"
                                               << "pipe";
    QTest::newRow("a device, without extension") << "/dev/null"
                                                 << "/dev/null";
#endif
}

void TestDocumentCommands::openTypedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    WriteFile(Path("novel"), "plain");
#ifdef Q_OS_UNIX
    QCOMPARE(mkfifo(QFile::encodeName(Path("pipe")).constData(), 0600), 0);
#endif
    // Gives the dialog the test's folder to start in, so that the typed bare names are looked up
    // there.
    FForm->OpenDialog1().SetFileName(Path("novel"));
    OnFileDialog(Choose(typed));
    // Some rows name what cannot be loaded. RunReported takes the error, and the path, set all the
    // same, can still be checked.
    RunReported([this] { FForm->ToolButton1Click(); });
    // An absolute name such as /dev/null passes through absoluteFilePath unchanged.
    QCOMPARE(FForm->DocumentPath(), QDir(FFolder->path()).absoluteFilePath(opened));
}

void TestDocumentCommands::convertReplacesOnlyTheConvertedText()
{
    OpenDocument("novel.txt", "a\nb\n");
    TWindowState expected = StateOf(*FForm);
    Tick({"CheckBox9"});
    // With CheckBox9 on, the first conversion joins the lines to "ab". The second, with it off,
    // must leave just "a" and "b" on lines of their own, with nothing of the first before them.
    FForm->ToolButton3Click();
    FForm->CheckBox9->setChecked(false);
    FForm->ToolButton3Click();

    expected.converted = "a\r\nb\r\n";
    expected.page = 1;
    expected.saveButton = expected.saveItem = true;
    QCOMPARE(StateOf(*FForm), expected);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// A screen reader reads the text changes of the control with the focus only; with the focus on
// the options, the converted text reaches it as a notification.
void TestDocumentCommands::convertIsAnnouncedWhereTheFocusIsElsewhere()
{
    struct TNotification {
        QString name, text;
    };
    QList<TNotification> shown;
    SetAccessibleEventRecorder([&](QAccessibleEvent& event) {
        QAccessibleInterface* notice = event.accessibleInterface();
        // Keeps only notifications that are shown; the other events of the window pass by.
        if (event.type() == QAccessible::ObjectShow && notice->role() == QAccessible::Notification)
            shown.append({notice->text(QAccessible::Name), notice->text(QAccessible::Description)});
    });
    FForm->show();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    QString longDocument;
    // 200 lines make the text too long for one notice, so that the place where it is cut can be
    // checked.
    for (int line = 0; line < 200; ++line)
        longDocument += QStringLiteral("%1번째 줄\n").arg(line);
    OpenDocument("novel.txt", Utf8(longDocument));
    // Of the two conversions, the first runs with the focus on an option and must be announced.
    // The second runs with it on the converted text and must not be, so one notice is expected in
    // all.
    FForm->CheckBox9->setFocus();
    FForm->ToolButton3Click();
    FForm->PageControl1->setCurrentIndex(1);
    FForm->RxRichEdit2->setFocus();
    FForm->ToolButton3Click();
    // Taken out before the checks: the recorder refers to a local list, and a failed check leaves
    // the function at once.
    SetAccessibleEventRecorder(nullptr);

    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].name, QStringLiteral("변환"));
    // whole lines, as many as a notice holds
    const QString converted = QString(longDocument).replace("\n", "\r\n");
    // The notice has to be a real piece of the result: over 100 characters, from its start, and
    // cut at the end of a line.
    QVERIFY(shown[0].text.size() > 100);
    QVERIFY(converted.startsWith(shown[0].text));
    QVERIFY(shown[0].text.endsWith("줄\r\n"));
}

void TestDocumentCommands::convertStoppedByNulSaysWhere_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("converted");
    QTest::addColumn<int>("offset");
    // The lengths are given because a plain C string would end at the NUL. In "ab\ncd\0" the NUL
    // has offset 5, and the "cd" before it is still converted as a line.
    QTest::newRow("in a line") << QByteArray("ab\ncd\0ef\n", 10) << QByteArray("ab\r\ncd\r\n") << 5;
    // Ten letters and the line break fill offsets 0 to 10, so the NUL is at 11. As it comes first
    // in its line, no empty line is added to the result.
    QTest::newRow("first of a line") << QByteArray("first line\n\0second line\n", 24) << QByteArray("first line\r\n")
                                     << 11;
    // The NUL is byte 4 of the file, but the three bytes of the mark are not counted, which gives
    // 1.
    QTest::newRow("after a byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                           "a\0",
        5) << QByteArray("a\r\n") << 1;
}

// Said once the result is on view, in the terms of kelvo-convert's warning: the offset in the
// text, from 0, after any byte-order mark.
void TestDocumentCommands::convertStoppedByNulSaysWhere()
{
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, converted);
    QFETCH(int, offset);
    OpenDocument("novel.txt", document);
    FForm->ToolButton3Click();
    QCOMPARE(FForm->RxRichEdit2->Text(), converted);
    QCOMPARE(FMessages,
        QStringList{QStringLiteral("텍스트의 오프셋 %1에 NUL 바이트가 있습니다. "
                                   "그 뒤의 내용은 변환되지 않았습니다.")
                        .arg(offset)});
    QCOMPARE(FForm->PageControl1->currentIndex(), 1);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    // A document without a NUL must bring no message, so nothing of the earlier warning may carry
    // over.
    FMessages.clear();
    OpenDocument("clean.txt", "a\n");
    FForm->ToolButton3Click();
    QCOMPARE(FMessages, QStringList{});
}

void TestDocumentCommands::newResetsTheDocument()
{
    OpenDocument("novel.txt", "a\nb\n");
    Tick({"CheckBox9", "CheckBox13", "CheckBox8"});
    FForm->ToolButton3Click();
    FForm->CheckBox112->setChecked(true);
    const QString openDialogName = FForm->OpenDialog1().FileName();
    // The fields not changed below have to stay: New leaves the converted text and the page as
    // they are, and only turns saving off.
    TWindowState expected = StateOf(*FForm);

    FForm->ToolButton4Click();

    expected.caption = "Kelvo v^^u";
    expected.documentPath.clear();
    expected.source.clear();
    expected.convertButton = expected.convertItem = expected.saveButton = expected.saveItem = false;
    QCOMPARE(StateOf(*FForm), expected);
    // The boxes inside Panel2 are cleared. CheckBox112, ticked before, is expected to keep its
    // tick.
    for (auto* box : FForm->Panel2->findChildren<QCheckBox*>())
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    QVERIFY(FForm->CheckBox112->isChecked());
    QVERIFY(FForm->RxRichEdit1->WordWrap());
    QCOMPARE(FForm->OpenDialog1().FileName(), openDialogName);
}

// Rich Text Format is read as characters, saved as plain text in code page 949: what it lacks
// becomes a look-alike or "?", and the save says how many; a save that replaced none says
// nothing.
void TestDocumentCommands::saveTellsOfReplacedCharacters()
{
    OpenDocument("list.rtf", "{\\rtf1\\ansi\\ansicpg949 \\'b0\\'a1 \\u8226? \\u9731?\\par}");
    FForm->ToolButton3Click();
    OnFileDialog(Choose("list.txt"));
    FForm->ToolButton2Click();
    QCOMPARE(ReadFile(Path("list.txt")), QByteArray("\xb0\xa1 \xa1\xa4 ?\r\n"));
    QCOMPARE(FMessages,
        QStringList{QStringLiteral("코드 페이지 949에 없는 글자 2개는 비슷한 글자나 \"?\"로 바꾸어 저장했습니다.")});

    FMessages.clear();
    // The same text saved under an .rtf name needs no replacement, so no message may come.
    OnFileDialog(Choose("list copy.rtf"));
    FForm->ToolButton2Click();
    QCOMPARE(FMessages, QStringList{});
}

void TestDocumentCommands::saveCancelledWritesNothing()
{
    OpenDocument("novel.txt", "a");
    FForm->ToolButton3Click();
    const TWindowState before = StateOf(*FForm);

    OnFileDialog(Cancel());
    FForm->ToolButton2Click();
    // The folder holds just the document, so the cancelled dialog has not created a file.
    QCOMPARE(QDir(FFolder->path()).entryList(QDir::Files), QStringList{"novel.txt"});
    QCOMPARE(StateOf(*FForm), before);
    QCOMPARE(FMessages, QStringList{});
}

void TestDocumentCommands::saveAsksBeforeReplacing()
{
    OpenDocument("novel.txt", "a");
    FForm->ToolButton3Click();
    WriteFile(Path("old.txt"), "old");
    bool backInDialog = false;
    OnFileDialog([&](QFileDialog& dialog) {
        ChooseExisting("old.txt", QMessageBox::No)(dialog);
        // Read before OnFileDialog cancels the dialog, so it tells whether "No" led back to it.
        backInDialog = dialog.isVisible();
    });
    FForm->ToolButton2Click();
    QVERIFY(backInDialog);
    QCOMPARE(ReadFile(Path("old.txt")), QByteArray("old"));

    OnFileDialog(ChooseExisting("old.txt", QMessageBox::Yes));
    FForm->ToolButton2Click();
    QCOMPARE(ReadFile(Path("old.txt")), QByteArray("a\r\n"));
}

void TestDocumentCommands::saveOntoReadOnlyFileShowsOnlyTheMessage()
{
    OpenDocument("novel.txt", "a");
    FForm->ToolButton3Click();
    const TWindowState before = StateOf(*FForm);
    const QString target = Path("locked.txt");
    WriteFile(target, "old");
    // Takes away the right to write. The dialog still offers to replace the file, so the refusal
    // comes from the save itself.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    OnFileDialog(ChooseExisting(target, QMessageBox::Yes));
    FForm->ToolButton2Click();
    QCOMPARE(FMessages, QStringList{SaveFailed + "\n" + Reason(EACCES)});
    // The failure is told as a message by the save command and must not reach the general error
    // report as well.
    QCOMPARE(FReports, QStringList{});
    QCOMPARE(ReadFile(target), QByteArray("old"));
    QCOMPARE(QDir(FFolder->path()).entryList(QDir::Files), (QStringList{"locked.txt", "novel.txt"}));
    QCOMPARE(StateOf(*FForm), before);
}

void TestDocumentCommands::saveOntoFullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<int>("freePages");
    QTest::addColumn<qint64>("bytes"); // of the converted text

    const qint64 page = SmallDisk::PageSize();
    // The rows fail at different points: 100 bytes with no free page, five pages where two are
    // free, and one byte more than the three free pages hold, so that just the last block finds no
    // room.
    QTest::newRow("no room at all") << 0 << qint64(100);
    QTest::newRow("room for part") << 2 << 5 * page;
    QTest::newRow("room for all but the last block") << 3 << 3 * page + 1;
}

void TestDocumentCommands::saveOntoFullDiskKeepsTheOldFile()
{
    QFETCH(int, freePages);
    QFETCH(qint64, bytes);
    const SmallDisk disk;
    REQUIRE_SMALL_DISK(disk);
    // For the row of 100 bytes this is 98 letters, which the line end brings to 100.
    OpenDocument("novel.txt", QByteArray(bytes - 2, 'n')); // one line; Convert ends it in CR LF
    FForm->ToolButton3Click();
    QCOMPARE(qint64(FForm->RxRichEdit2->Text().size()), bytes);
    const QByteArray old(100 * 1024, 'o');
    disk.write("t.txt", old);
    // Comes after the old file is written, as that file would otherwise use up the pages meant to
    // stay free.
    disk.LeaveFree(freePages);
    const TWindowState before = StateOf(*FForm);

    OnFileDialog(ChooseExisting(disk.path("t.txt"), QMessageBox::Yes));
    FForm->ToolButton2->click(); // through the window's connection, which would report an escape
    QCOMPARE(FMessages, QStringList{SaveFailed + "\n" + Reason(ENOSPC)});
    QCOMPARE(FReports, QStringList{});
    QCOMPARE(ReadFile(disk.path("t.txt")), old);
    // Hidden entries are listed too, so a temporary left by the failed save would show.
    QCOMPARE(QDir(disk.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList{"fill", "t.txt"}));
    QCOMPARE(StateOf(*FForm), before);
}

// Run by itself with the folder's flush made to fail (see CMakeLists.txt): the file is in
// place, so the user is told it was saved, with the warning and its reason, never "failed".
void TestDocumentCommands::saveWithFolderFlushFailingSaysSaved()
{
    if (qEnvironmentVariableIsEmpty("KELVO_FOLDER_FLUSH_FAILS"))
        QSKIP("needs the folder's flush to fail (test_document_commands_folder_flush)");
    OpenDocument("novel.txt", "a\r\nb");
    FForm->ToolButton3Click();
    const QString target = Path("out.txt");
    WriteFile(target, "old");

    OnFileDialog(ChooseExisting(target, QMessageBox::Yes));
    // The new file is already in its place when the flush of its folder gives EIO, so the save may
    // not count as failed and the target must hold the new text.
    FForm->ToolButton2->click();
    QCOMPARE(FMessages,
        QStringList{QStringLiteral("저장했습니다. 다만 폴더의 항목이 아직 디스크에 기록되지 않았을 수 있습니다.") + "\n"
            + Reason(EIO)});
    QCOMPARE(FReports, QStringList{});
    QCOMPARE(ReadFile(target), QByteArray("a\r\nb\r\n"));
}

// Unlike the old program's, which saved whatever the converted view held: an empty file right
// after Open, or the result of a document opened before.
void TestDocumentCommands::saveWaitsForAConversionOfTheDocumentNowOpen()
{
    // True if either way to save is enabled, so its negation demands that both are off. Where both
    // must be on, they are checked one by one.
    const auto saveOffered = [this] { return FForm->ToolButton2->isEnabled() || FForm->N9->isEnabled(); };
    OpenDocument("first.txt", "first\n");
    QVERIFY(!saveOffered());
    // A disabled action and a disabled button ignore these calls, so no dialog may open.
    FForm->N9->trigger();
    FForm->ToolButton2->click();
    QVERIFY(QApplication::activeModalWidget() == nullptr); // no save dialog
    FForm->ToolButton3Click();
    QVERIFY(FForm->ToolButton2->isEnabled() && FForm->N9->isEnabled());

    FForm->ToolButton4Click(); // New
    QVERIFY(!saveOffered());
    QVERIFY(QDir(FFolder->path()).mkdir("later"));
    OpenDocument("later/second.txt", "second\n");
    QCOMPARE(FForm->RxRichEdit2->Text(), QByteArray());
    QVERIFY(!saveOffered());

    OpenDocument("third.txt", "third\n"); // a second Open, without New, alike
    // Makes a result for the third document, so that the next Open has something to clear.
    FForm->ToolButton3Click();
    OpenDocument("later/second.txt", "second\n");
    QCOMPARE(FForm->RxRichEdit2->Text(), QByteArray());
    QVERIFY(!saveOffered());

    FForm->ToolButton3Click();
    TDialogView seen;
    // After a new conversion the proposal has to follow the document now open: its folder "later"
    // and its name, not those of third.txt.
    OnFileDialog(LookAt(seen, ConfirmAsProposed()));
    FForm->N9->trigger();
    QCOMPARE(seen.folder, Path("later"));
    QCOMPARE(seen.fileName, QStringLiteral("[변환] second.txt"));
    QCOMPARE(ReadFile(Path("later/[변환] second.txt")), QByteArray("second\r\n"));
}

void TestDocumentCommands::saveProposal_data()
{
    // The folder has a new name at each run, so the rows carry a mark that the test replaces.
    QTest::addColumn<QString>("document"); // "{dir}" is the test's folder
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("in a folder") << "{dir}/글/소설.txt"
                                 << "{dir}/글"
                                 << "[변환] 소설.txt";
    QTest::newRow("without extension") << "{dir}/novel"
                                       << "{dir}"
                                       << "[변환] novel";
    QTest::newRow("rich text") << "{dir}/novel.RTF"
                               << "{dir}"
                               << "[변환] novel.RTF";
    // The file is absent on purpose: the test writes nothing outside its own folder, and the
    // proposal needs just the path.
    QTest::newRow("root folder") << "/kelvo-test-absent.txt"
                                 << "/"
                                 << "[변환] kelvo-test-absent.txt";
}

void TestDocumentCommands::saveProposal()
{
    QFETCH(QString, document);
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    document.replace("{dir}", FFolder->path());
    folder.replace("{dir}", FFolder->path());
    QVERIFY(QDir().mkpath(folder));
    if (folder.startsWith(FFolder->path()))
        WriteFile(document, "text");

    // Open sets the path even when the file does not load.
    OnFileDialog(Choose(document));
    RunReported([this] { FForm->ToolButton1Click(); });
    QCOMPARE(FForm->DocumentPath(), document);

    TDialogView seen;
    OnFileDialog(LookAt(seen));
    // Calls the handler directly, as nothing has been converted and the button is off. The dialog
    // is cancelled, so nothing is written.
    FForm->ToolButton2Click();
    QCOMPARE(seen.folder, folder);
    QCOMPARE(seen.fileName, fileName);
}

void TestDocumentCommands::saveAddsDefaultExtension()
{
    OpenDocument("novel", "a");
    FForm->ToolButton3Click();
    // The proposed name, "[변환] novel", has no extension; the dialog adds its default one when it
    // is confirmed.
    OnFileDialog(ConfirmAsProposed());
    FForm->ToolButton2Click();
    QCOMPARE(ReadFile(Path("[변환] novel.txt")), QByteArray("a\r\n"));
}

void TestDocumentCommands::richTextIsReadAndWritten()
{
    // The text is given as code page 949 bytes in hex, two for each syllable, and each \par ends a
    // line: 가나, then 다라.
    OpenDocument("novel.rtf",
        "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fcharset129 Gulim;}}"
        "\\f0 \\'b0\\'a1\\'b3\\'aa\\par \\'b4\\'d9\\'b6\\'f3\\par}");
    QCOMPARE(FReports, QStringList{});
    FForm->ToolButton3Click();
    const QByteArray converted = Cp949("가나\r\n다라\r\n");
    QCOMPARE(FForm->RxRichEdit2->Text(), converted);

    OnFileDialog(ConfirmAsProposed());
    FForm->ToolButton2Click();
    const QString saved = Path("[변환] novel.rtf");
    // Checks that the .rtf name gives Rich Text and not plain text under that name.
    QVERIFY(ReadFile(saved).startsWith("{\\rtf"));

    // Reads the saved file back and converts it again; the same text has to come out, so writer
    // and reader agree.
    OnFileDialog(Choose(saved));
    FForm->ToolButton1Click();
    FForm->ToolButton3Click();
    QCOMPARE(FForm->RxRichEdit2->Text(), converted);
}

QTEST_MAIN(TestDocumentCommands)
#include "test_document_commands.moc"
