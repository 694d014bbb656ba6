// Files dropped on the main window, through the window's own handling of drag events: the
// first file is opened as Open would open it, wherever it is dropped; other drags, and any
// drag while the About box is open, are refused.

#include "desktop/FileDrops.h"
#include "dialogs/ErrorReport.h"
#include "dialogs/formAbout.h"
#include "formMain.h"
#include "panel/SpinEdit.h"
#include "view/DocumentView.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// What a drag over the window came to: whether its enter, move and drop were accepted.
struct TDragOutcome {
    bool entered = false;
    bool moved = false;
    bool dropped = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// A whole drag with data over the middle of target, delivered to target's window as the
// window system delivers it, so that the window finds the control under the mouse.
TDragOutcome Drag(QWidget& target, const QMimeData& data, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    QWidget& window = *target.window();
    const QPointF at = target.mapTo(&window, target.rect().center());
    TDragOutcome outcome;
    QDragEnterEvent enter(at.toPoint(), actions, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window.windowHandle(), &enter);
    outcome.entered = enter.isAccepted();
    QDragMoveEvent move(at.toPoint(), actions, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window.windowHandle(), &move);
    outcome.moved = move.isAccepted();
    QDropEvent drop(at, actions, &data, Qt::NoButton, {});
    QCoreApplication::sendEvent(window.windowHandle(), &drop);
    outcome.dropped = drop.isAccepted();
    outcome.action = drop.dropAction();
    QCoreApplication::processEvents(); // the open runs once the drop has ended
    return outcome;
}

std::unique_ptr<QMimeData> Files(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << (path.contains(u':') ? QUrl(path) : QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

std::unique_ptr<QMimeData> Text(const QString& text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

// The part of the window's state that Open changes, written out so that a difference shows.
QString StateOf(const TMainForm& form)
{
    QString flags;
    for (bool enabled :
        {form.ToolButton3->isEnabled(), form.C1->isEnabled(), form.ToolButton2->isEnabled(), form.N9->isEnabled()})
        flags += enabled ? u'+' : u'-';
    return QStringLiteral("path \"%1\", caption \"%2\", page %3, text \"%4\", Convert and Save %5")
        .arg(form.DocumentPath(), form.windowTitle())
        .arg(form.PageControl1->currentIndex())
        .arg(QString::fromUtf8(form.RxRichEdit1->Text()), flags);
}

// Save waits for a Convert of the document opened.
QString OpenedState(const QString& path, const QString& caption, const QString& text)
{
    return QStringLiteral("path \"%1\", caption \"%2\", page 0, text \"%3\", Convert and Save ++--")
        .arg(path, caption, text);
}

} // namespace

class TestFileDrops : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<TMainForm> form;
    QStringList reports;

    QString PathOf(const QString& name) const { return folder.filePath(name); }

    void WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(PathOf(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    std::unique_ptr<TMainForm> NewForm()
    {
        auto made = std::make_unique<TMainForm>();
        made->show();
        made->activateWindow();
        return made;
    }

    // The widget a row names: a control of the window or the inner part of a view.
    QWidget* Target(const QString& name) const
    {
        if (name == "source view")
            return form->RxRichEdit1->focusProxy() ? form->RxRichEdit1->focusProxy() : form->RxRichEdit1;
        if (name == "memo")
            return form->Memo1->viewport();
        if (name == "count field")
            return form->RxSpinEdit1;
        return form->findChild<QWidget*>(name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        WriteFile("first.txt", "the first file");
        WriteFile("second.txt", "the second file");
    }

    void init()
    {
        reports.clear();
        SetReportSink([this](const QString& text) { reports << text; });
        form = NewForm();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup()
    {
        form.reset();
        SetReportSink(nullptr);
    }

    void theFirstOfSeveralFilesIsOpened_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("startStrings"); // the memo enabled and holding text
        for (const char* target : {"source view", "Panel2", "memo", "count field", "CheckBox9", "ToolBar1",
                 "StatusBar1", "CheckBox112", "PageControl1"})
            QTest::newRow(target) << QString(target) << false;
        QTest::newRow("memo holding start strings") << "memo" << true;
        QTest::newRow("count field in use") << "count field" << true;
    }

    // Wherever it lands: Open's effects with the first file, and no control takes the drop.
    void theFirstOfSeveralFilesIsOpened()
    {
        QFETCH(QString, target);
        QFETCH(bool, startStrings);
        if (startStrings) {
            form->CheckBox9->setChecked(true);
            form->CheckBox14->setChecked(true);
            form->CheckBox2->setChecked(true);
            form->Memo1->setPlainText("#");
        }
        form->PageControl1->setCurrentIndex(1);
        const auto files = Files({PathOf("first.txt"), PathOf("second.txt")});
        const TDragOutcome outcome = Drag(*Target(target), *files);
        QVERIFY(outcome.entered && outcome.moved && outcome.dropped);
        QCOMPARE(outcome.action, Qt::CopyAction);
        QCOMPARE(StateOf(*form), OpenedState(PathOf("first.txt"), "first.txt", "the first file"));
        QCOMPARE(form->Memo1->toPlainText(), QString(startStrings ? "#" : ""));
        QCOMPARE(form->RxSpinEdit1->text(), QString("0"));
        QVERIFY(reports.isEmpty());
    }

    // A file that cannot be opened: the same report and state as Open with that path chosen.
    void aFileThatCannotBeOpenedIsReportedAsOpenReportsIt()
    {
        const QString missing = PathOf("missing.txt");
        const auto before = Files({PathOf("second.txt")});
        Drag(*form->RxRichEdit1, *before);
        form->PageControl1->setCurrentIndex(1);
        const auto files = Files({missing, PathOf("first.txt")});
        QVERIFY(Drag(*form->Panel2, *files).dropped);

        const auto chosen = NewForm();
        chosen->OpenDocument(PathOf("second.txt"));
        chosen->PageControl1->setCurrentIndex(1);
        const QStringList dropReports = reports;
        reports.clear();
        RunReported([&] { chosen->OpenDocument(missing); });
        QCOMPARE(dropReports, reports);
        QCOMPARE(dropReports.value(0).section(u'\n', 0, 0), "Cannot open file " + missing + ".");
        QCOMPARE(StateOf(*form), StateOf(*chosen));
        QCOMPARE(StateOf(*form), OpenedState(missing, "second.txt", "the second file"));
    }

    void otherDragsAreRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("kind");
        for (const char* target : {"source view", "Panel2", "memo"}) {
            QTest::newRow(qPrintable(QString(target) + ", text")) << QString(target) << "text";
            QTest::newRow(qPrintable(QString(target) + ", a web address")) << QString(target) << "web";
            QTest::newRow(qPrintable(QString(target) + ", a file offered only to move"))
                << QString(target) << "move only";
        }
    }

    // Nothing opens, and the memo, ready for start strings, takes no address as its text.
    void otherDragsAreRefused()
    {
        QFETCH(QString, target);
        QFETCH(QString, kind);
        form->CheckBox9->setChecked(true);
        form->CheckBox14->setChecked(true);
        const QString before = StateOf(*form);
        TDragOutcome outcome;
        if (kind == "text")
            outcome = Drag(*Target(target), *Text("not a file"));
        else if (kind == "web")
            outcome = Drag(*Target(target), *Files({"https://example.org/first.txt"}));
        else
            outcome = Drag(*Target(target), *Files({PathOf("first.txt")}), Qt::MoveAction);
        if (!(kind == "text" && target == "memo")) // text dropped into the memo is typing
            QVERIFY(!outcome.entered && !outcome.dropped);
        QCOMPARE(StateOf(*form), before);
        QVERIFY(!form->Memo1->toPlainText().contains("example.org"));
        QVERIFY(!form->Memo1->toPlainText().contains("first.txt"));
        QVERIFY(reports.isEmpty());
    }

    // Some sources offer files only as text, one address a line; the memo must not take them.
    void filesOfferedAsTextAreFilesToo()
    {
        form->CheckBox9->setChecked(true);
        form->CheckBox14->setChecked(true);
        const QString addresses = QUrl::fromLocalFile(PathOf("second.txt")).toString() + "\r\n"
            + QUrl::fromLocalFile(PathOf("first.txt")).toString() + "\r\n";
        QVERIFY(Drag(*Target("memo"), *Text(addresses)).dropped);
        QCOMPARE(StateOf(*form), OpenedState(PathOf("second.txt"), "second.txt", "the second file"));
        QVERIFY(form->Memo1->toPlainText().isEmpty());
    }

    void aWebAddressBeforeAFileLeavesTheFile()
    {
        const auto files = Files({"https://example.org/other.txt", PathOf("second.txt")});
        QVERIFY(Drag(*form->Panel2, *files).dropped);
        QCOMPARE(form->DocumentPath(), PathOf("second.txt"));
    }

    void eachMainWindowTakesItsOwnDrops()
    {
        const auto other = NewForm();
        const auto second = Files({PathOf("second.txt")});
        QVERIFY(Drag(*other->Panel2, *second).dropped);
        const auto first = Files({PathOf("first.txt")});
        QVERIFY(Drag(*form->Panel2, *first).dropped);
        QCOMPARE(StateOf(*other), OpenedState(PathOf("second.txt"), "second.txt", "the second file"));
        QCOMPARE(StateOf(*form), OpenedState(PathOf("first.txt"), "first.txt", "the first file"));
    }

    // Neither the main window nor the box takes a drop while the box is open.
    void nothingWhileTheAboutBoxIsOpen()
    {
        const QString before = StateOf(*form);
        QString aboutMemo;
        TDragOutcome onWindow, onBox;
        QTimer::singleShot(0, [&] {
            TAboutForm* box = AboutForm;
            QVERIFY(box);
            const auto closeBox = qScopeGuard([box] { box->done(QDialog::Rejected); });
            aboutMemo = box->Memo1->toPlainText();
            const auto files = Files({PathOf("first.txt")});
            onWindow = Drag(*form->RxRichEdit1, *files);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No drag target set")); // nothing there takes it
            onBox = Drag(*box->Memo1->viewport(), *files);
            QCOMPARE(box->Memo1->toPlainText(), aboutMemo);
        });
        form->N7Click();
        QCoreApplication::processEvents();
        QVERIFY(!onWindow.entered && !onWindow.dropped);
        QVERIFY(!onBox.entered && !onBox.dropped);
        QCOMPARE(StateOf(*form), before);
        QVERIFY(reports.isEmpty());
    }

    void firstFilePath_data()
    {
        QTest::addColumn<QStringList>("urls"); // or one text, after "text:"
        QTest::addColumn<QString>("path");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("one file") << QStringList{"file:///tmp/a b.txt"} << "/tmp/a b.txt";
        QTest::newRow("Korean name") << QStringList{"file:///tmp/%EB%AC%B8%EC%84%9C.txt"} << "/tmp/문서.txt";
        QTest::newRow("web then file") << QStringList{"https://example.org/x", "file:///tmp/b"} << "/tmp/b";
        QTest::newRow("web only") << QStringList{"https://example.org/x"} << "";
        QTest::newRow("text: two files") << QStringList{"text:file:///tmp/a%20b.txt\nfile:///tmp/c"} << "/tmp/a b.txt";
        QTest::newRow("text: a file, then words") << QStringList{"text:file:///tmp/a\nand more"} << "";
        QTest::newRow("text: words with an address") << QStringList{"text:see file:///tmp/a"} << "";
        QTest::newRow("text: an address with a space") << QStringList{"text:file:///tmp/a b"} << "";
    }
    void firstFilePath()
    {
        QFETCH(QStringList, urls);
        QMimeData data;
        if (urls.value(0).startsWith("text:")) {
            data.setText(urls[0].mid(5));
        } else {
            QList<QUrl> list;
            for (const QString& url : urls)
                list << QUrl(url);
            data.setUrls(list);
        }
        QTEST(TFileDrops::FirstFilePath(TFileDrops::Addresses(data)), "path");
    }
};

QTEST_MAIN(TestFileDrops)
#include "test_file_drops.moc"
