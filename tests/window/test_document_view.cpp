// The read-only document view: bytes kept as given and shown decoded, files, word wrap,
// the Tab key, selection shown only while focused.

#include "DocumentView.h"

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QtTest>

using kelvo::documents::DocumentError;
using kelvo::documents::TextEncoding;
using kelvo::documents::TextFormat;

namespace {

const QByteArray HangulCp949("\xc7\xd1\xb1\xdb"); // 한글
const QByteArray HangulUtf8("\xed\x95\x9c\xea\xb8\x80");

// What the view draws lives in its text editor; the tests read it there.
QPlainTextEdit& Editor(TDocumentView& view) { return *view.findChild<QPlainTextEdit*>(); }

QString Shown(TDocumentView& view) { return Editor(view).toPlainText(); }

QByteArray LongLines(int lines)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += QByteArray(300, 'x') + "\r\n";
    return text;
}

// A shown, active window holding the view in a page of a tab widget, and a line edit.
struct TViewWindow {
    QWidget window;
    QTabWidget* pages = new QTabWidget(&window);
    TDocumentView* view = new TDocumentView;
    QLineEdit* after = new QLineEdit(&window);

    TViewWindow()
    {
        pages->addTab(view, "a");
        pages->addTab(new QWidget, "b");
        pages->setGeometry(0, 0, 200, 120);
        after->setGeometry(0, 130, 200, 20);
        window.resize(200, 160);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

bool Contains(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

} // namespace

class TestDocumentView : public QObject {
    Q_OBJECT

private slots:
    void keepsBytesAndShowsThemDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CP949") << HangulCp949 << TextEncoding::Cp949 << "한글";
        QTest::newRow("UTF-8") << HangulUtf8 << TextEncoding::Utf8 << "한글";
        QTest::newRow("mixed line breaks") << QByteArray("a\r\nb\rc\nd") << TextEncoding::Cp949
                                           << "a\nb\nc\nd";
        QTest::newRow("empty") << QByteArray() << TextEncoding::Utf8 << "";
    }

    void keepsBytesAndShowsThemDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding, encoding);
        QFETCH(QString, shown);
        TDocumentView view;
        const TextFormat format{encoding, encoding == TextEncoding::Utf8};
        view.SetText(bytes, format);
        QCOMPARE(view.Text(), bytes);
        QVERIFY(view.Format() == format);
        QCOMPARE(Shown(view), shown);
    }

    void clearEmptiesTextAndFormat()
    {
        TDocumentView view;
        view.SetText(HangulUtf8, {TextEncoding::Utf8, true});
        view.Clear();
        QVERIFY(view.Text().isEmpty());
        QVERIFY(view.Format() == TextFormat{});
        QVERIFY(Shown(view).isEmpty());
    }

    void newTextStartsAtItsBeginning()
    {
        TDocumentView view;
        view.resize(150, 80);
        view.show();
        view.SetText(LongLines(50), {});
        QPlainTextEdit& editor = Editor(view);
        editor.moveCursor(QTextCursor::End);
        editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
        editor.horizontalScrollBar()->setValue(editor.horizontalScrollBar()->maximum());
        QVERIFY(editor.verticalScrollBar()->value() > 0);

        view.SetText(LongLines(40), {});
        QCOMPARE(editor.textCursor().position(), 0);
        QCOMPARE(editor.verticalScrollBar()->value(), 0);
        QCOMPARE(editor.horizontalScrollBar()->value(), 0);
    }

    void userCannotChangeTheText()
    {
        TViewWindow w;
        w.view->SetText("abc", {});
        w.view->setFocus();
        QTest::keyClicks(&Editor(*w.view), "xyz");
        QTest::keyClick(&Editor(*w.view), Qt::Key_Delete);
        QCOMPARE(Shown(*w.view), QString("abc"));
        QCOMPARE(w.view->Text(), QByteArray("abc"));
    }

    void loadsAndSavesFiles()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("source.txt");
        const QByteArray bytes = HangulCp949 + "\r\nline";
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        TDocumentView view;
        view.LoadFromFile(source);
        QCOMPARE(Shown(view), QString("한글\nline"));
        QCOMPARE(Editor(view).textCursor().position(), 0);

        const QString target = dir.filePath("target.txt");
        view.SaveToFile(target);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), view.Text());
    }

    void failedLoadLeavesTheViewAsItWas()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("missing.txt");
        TDocumentView view;
        view.SetText(HangulUtf8, {TextEncoding::Utf8, false});
        try {
            view.LoadFromFile(missing);
            QFAIL("no error for a missing file");
        } catch (const DocumentError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), "Cannot open file " + missing);
        }
        QCOMPARE(view.Text(), HangulUtf8);
        QVERIFY(view.Format() == (TextFormat{TextEncoding::Utf8, false}));
        QCOMPARE(Shown(view), QString("한글"));
    }

    void failedSaveThrows()
    {
        QTemporaryDir dir;
        TDocumentView view;
        view.SetText("abc", {});
        QVERIFY_THROWS_EXCEPTION(DocumentError, view.SaveToFile(dir.filePath("no/such/folder.txt")));
    }

    void wordWrapDecidesTheHorizontalScrollBar_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }

    void wordWrapDecidesTheHorizontalScrollBar()
    {
        QFETCH(bool, wrap);
        TViewWindow w;
        QVERIFY(!w.view->WordWrap());
        w.view->SetText(LongLines(1), {});
        w.view->SetWordWrap(wrap);
        QCOMPARE(w.view->WordWrap(), wrap);
        QCoreApplication::processEvents();
        QCOMPARE(Editor(*w.view).horizontalScrollBar()->isVisible(), !wrap);
        QCOMPARE(Editor(*w.view).document()->firstBlock().layout()->lineCount() > 1, wrap);
        QCOMPARE(w.view->Text(), LongLines(1));
    }

    void keepsTheTabKey_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Tab") << Qt::Key_Tab << Qt::KeyboardModifiers();
        QTest::newRow("Shift+Tab") << Qt::Key_Backtab << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Ctrl+Tab") << Qt::Key_Tab << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+Tab") << Qt::Key_Backtab
                                        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
    }

    void keepsTheTabKey()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        TViewWindow w;
        w.view->SetText("abc", {});
        w.view->setFocus();
        QVERIFY(w.view->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QVERIFY(w.view->hasFocus());
        QCOMPARE(w.pages->currentIndex(), 0);
        QCOMPARE(Shown(*w.view), QString("abc"));
    }

    void showsTheSelectionOnlyWhileFocused()
    {
        TViewWindow w;
        w.view->SetText("selected text", {});
        Editor(*w.view).selectAll();
        const QColor highlight = Editor(*w.view).palette().color(QPalette::Active, QPalette::Highlight);

        w.view->setFocus();
        QVERIFY(Contains(Editor(*w.view).viewport()->grab().toImage(), highlight));
        w.after->setFocus();
        QVERIFY(!Contains(Editor(*w.view).viewport()->grab().toImage(), highlight));
        QVERIFY(Editor(*w.view).textCursor().hasSelection());
    }
};

QTEST_MAIN(TestDocumentView)
#include "test_document_view.moc"
