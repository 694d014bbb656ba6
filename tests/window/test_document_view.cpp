// The read-only document view: bytes kept as given and shown decoded, lines and wrapped rows,
// scroll bars and scrolling keys, files, the Tab key, selection and copying, the selection
// shown only while focused; a huge line read a piece at a time exactly as decoded whole.

#include "DocumentText.h"
#include "view/DocumentView.h"
#include "view/LineText.h"
#include "view/TextCanvas.h"

#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

using kelvo::documents::TDocumentError;
using kelvo::documents::TTextEncoding;
using kelvo::documents::TTextFormat;

namespace {

// The same two characters in both encodings: four bytes in CP949, two per character, and six in
// UTF-8, three per character. Tests that show one or the other expect the same decoded text, so a
// wrong encoding shows up as a mismatch.
const QByteArray HangulCp949("\xc7\xd1\xb1\xdb"); // 한글
const QByteArray HangulUtf8("\xed\x95\x9c\xea\xb8\x80");

// What the view draws lives in its canvas; the tests read it there.
TTextCanvas& Canvas(TDocumentView& view)
{
    // The result of findChild is dereferenced unchecked, so the view must own its canvas from
    // construction on. Tests call this right after creating a view, before any text is set.
    return *view.findChild<TTextCanvas*>();
}

// Joins the decoded lines with LF, whatever break the bytes had. A text ending in a break has an
// empty last line, so "a\r\n" gives "a\n". An empty text gives "" whether it counts as no line or
// as one empty line.
QString Shown(TDocumentView& view)
{
    QStringList lines;
    for (qsizetype line = 0; line < Canvas(view).LineCount(); ++line)
        lines << Canvas(view).Line(line);
    return lines.join(u'\n');
}

// Rows are joined with nothing between them. For a text of one line the result equals that line
// exactly when wrapping neither drops nor repeats a character, spaces at the breaks included.
QString Rows(TTextCanvas& canvas)
{
    QString rows;
    for (qsizetype row = 0; row < canvas.RowCount(); ++row)
        rows += canvas.Row(row);
    return rows;
}

// The centre of the given end of a row in the viewport.
QPoint RowStart(TTextCanvas& canvas, qsizetype row)
{
    // One pixel in from the left edge, so that with the horizontal bar at 0 a click lands before
    // the row's first character. The scrolling tests also pass row 0 here to ask which place is at
    // the top of the view.
    return {1, canvas.RowRect(row).center().y()};
}
QPoint RowEnd(TTextCanvas& canvas, qsizetype row)
{
    // Two pixels in from the right edge. For a row shorter than the viewport this is beyond its
    // last character, and the tests expect such a click to mean the row's end.
    return {canvas.viewport()->width() - 2, canvas.RowRect(row).center().y()};
}

// One line of several pieces made of motif repeated, so that the pieces are cut at what the
// motif puts near their ends.
QByteArray HugeLine(const QByteArray& motif)
{
    // The division rounds down and seven repeats are added, so the line is longer than three
    // pieces for any motif. Were a piece 1000 bytes, a motif of 5 bytes would be repeated 607
    // times, giving 3035 bytes.
    return motif.repeated(int(3 * kelvo::window::TLineText::PieceBytes / motif.size() + 7));
}

QByteArray LongLines(int lines)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += QByteArray(300, 'x') + "\r\n";
    return text;
}

// A shown, active window holding the view in a page of a tab widget, and a line edit.
struct TViewWindow {
    // Must stay the first member: members are initialised in order of declaration, and the tab
    // widget and the line edit take its address as their parent. As their parent it also deletes
    // them, so the raw pointers below need no delete.
    QWidget window;
    QTabWidget* pages = new QTabWidget(&window);
    // Created without a parent; addTab in the constructor hands it to the tab widget, and through
    // that to the window.
    TDocumentView* view = new TDocumentView;
    // Somewhere else for the focus to go: tests move it here to take it from the view, and a Tab
    // key let through by the view could end up here.
    QLineEdit* after = new QLineEdit(&window);

    TViewWindow()
    {
        pages->addTab(view, "a");
        // A second page gives Ctrl+Tab a page to switch to. With one page the test of the Tab key
        // could not notice that the tab widget had taken the key.
        pages->addTab(new QWidget, "b");
        // Kept small on purpose: a line of 300 letters has to be wider than the page and 50 lines
        // taller than it, or the tests of scrolling and wrapping would have nothing to scroll or
        // wrap.
        pages->setGeometry(0, 0, 200, 120);
        after->setGeometry(0, 130, 200, 20);
        window.resize(200, 160);
        window.show();
        window.activateWindow();
        // Widgets report the focus only in an active window, and activation may come later than
        // show(). Without the wait, the checks of hasFocus() and of drawing while focused would
        // depend on timing.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

// Colours are compared exactly, so a pixel blended by smoothed text drawing does not count, while
// a single matching pixel anywhere is enough.
bool Contains(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

} // namespace

// Columns of the data tables hold values through Qt's meta types, so the types used in addColumn
// and QFETCH are declared here, at global scope and ahead of the test class.
Q_DECLARE_METATYPE(TTextPos)
Q_DECLARE_METATYPE(std::vector<qsizetype>)

namespace QTest {
// Makes a failed QCOMPARE of two places print their line and column. QTest frees the returned text
// with delete[], hence qstrdup: the buffer behind qPrintable is gone once the statement ends.
template <>
char* toString(const TTextPos& place)
{
    return qstrdup(qPrintable(QString("line %1, column %2").arg(place.line).arg(place.column)));
}
} // namespace QTest

// QTest runs the private slots in order of declaration and calls a slot named with _data first to
// fill the table for its namesake. Each test builds its own view or reader, so tests do not depend
// on each other's texts. The clipboard belongs to the application and outlives a test, so tests
// put their own text there before reading it.
class TestDocumentView : public QObject {
    Q_OBJECT

private slots:
    void keepsBytesAndShowsThemDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TTextEncoding>("encoding");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CP949") << HangulCp949 << TTextEncoding::Cp949 << "한글";
        QTest::newRow("UTF-8") << HangulUtf8 << TTextEncoding::Utf8 << "한글";
        QTest::newRow("mixed line breaks") << QByteArray("a\r\nb\rc\nd") << TTextEncoding::Cp949 << "a\nb\nc\nd";
        // The first CR is a break by itself and CR LF after it is one more, which leaves an empty
        // line between a and b. LF followed by CR, in the next row, is two breaks as well, since
        // only the order CR LF counts as one.
        QTest::newRow("CR before CR LF") << QByteArray("a\r\r\nb") << TTextEncoding::Cp949 << "a\n\nb";
        QTest::newRow("LF before CR") << QByteArray("a\n\rb") << TTextEncoding::Cp949 << "a\n\nb";
        QTest::newRow("break at the end") << QByteArray("a\r\n") << TTextEncoding::Cp949 << "a\n";
        // Two breaks separate three empty lines, which Shown joins as two LFs.
        QTest::newRow("only breaks") << QByteArray("\r\n\r\n") << TTextEncoding::Cp949 << "\n\n";
        // With 16, the 15 letters fill offsets 0 to 14, CR is at 15 and LF at 16, so the pair
        // straddles a multiple of 16; with 64 they are at 63 and 64. A search for breaks that
        // handles blocks separately must still count the pair once. The lone CR and the LF CR
        // further on must stay separate breaks.
        for (const int block : {16, 64})
            QTest::addRow("CR LF across a block of %d", block)
                << QByteArray(block - 1, 'a') + "\r\nb\r" + QByteArray(block - 2, 'c') + "\n\r" + QByteArray(block, 'd')
                << TTextEncoding::Cp949
                << QString(block - 1, u'a') + "\nb\n" + QString(block - 2, u'c') + "\n\n" + QString(block, u'd');
        // The length 5 is given on both sides because the literal holds a NUL, where a length
        // found by searching for the terminator would stop.
        QTest::newRow("tab and NUL kept")
            << QByteArray("a\tb\0c", 5) << TTextEncoding::Cp949 << QString::fromUtf16(u"a\tb\0c", 5);
        QTest::newRow("empty") << QByteArray() << TTextEncoding::Utf8 << "";
    }

    void keepsBytesAndShowsThemDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TTextEncoding, encoding);
        QFETCH(QString, shown);
        TDocumentView view;
        // The second field is set for the UTF-8 rows and clear for the CP949 rows, so comparing
        // Format() covers both of its values.
        const TTextFormat format{encoding, encoding == TTextEncoding::Utf8};
        view.SetText(bytes, format);
        // Text() gives the original bytes, with CR LF and lone CR as they came, whereas Shown
        // gives the decoded lines. Both are checked because breaks must be interpreted for display
        // without being rewritten in what would be saved.
        QCOMPARE(view.Text(), bytes);
        QVERIFY(view.Format() == format);
        QCOMPARE(Shown(view), shown);
    }

    // A loaded file and a converted text are kept where they were made, not copied.
    void takesTheBytesOverWithoutCopying()
    {
        TDocumentView view;
        QByteArray loaded(100000, 'a');
        // Taken before the move, and through constData(), which does not detach. An equal address
        // afterwards shows that the view took over this very buffer.
        const char* loadedBytes = loaded.constData();
        view.SetText(std::move(loaded), {});
        QCOMPARE(view.Text().data(), loadedBytes);

        // Long enough to live on the heap. A short std::string may keep its characters inside the
        // object, and moving it would then change their address even though nothing was done wrong
        // by the view.
        std::string converted(100000, 'b');
        const char* convertedBytes = converted.data();
        view.AdoptText(std::move(converted), {TTextEncoding::Utf8, false});
        QCOMPARE(view.Text().data(), convertedBytes);
        QCOMPARE(view.Text().size(), 100000);
        QCOMPARE(Canvas(view).Line(0), QString(100000, u'b'));
    }

    // A text written again goes into the memory of the one shown where that has the room asked
    // for, else into new memory; a failed writing empties the view only where its memory went.
    void rewritesIntoItsOwnMemory()
    {
        TDocumentView view;
        std::string first(100000, 'a');
        // Reserved before the address is taken, since reserve may move the characters. The
        // capacity of at least 200000 is what the later calls are measured against: 200000 and
        // 150000 fit, 300000 does not.
        first.reserve(200000);
        const char* memory = first.data();
        view.AdoptText(std::move(first), {});
        // The writer appends instead of assigning. The result can equal the new text alone only if
        // the view hands over an emptied string, so this also checks that the old characters are
        // gone.
        const auto write = [](std::string text) { return [text](std::string& bytes) { bytes += text; }; };
        // Appends something before throwing, so that the failure comes in the middle of writing
        // and leaves a partial result the view must not show.
        const auto fail = [](std::string& bytes) {
            bytes += "part";
            throw std::bad_alloc();
        };
        view.RewriteText(200000, write("new\r\ntext"), {TTextEncoding::Utf8, false});
        QCOMPARE(view.Text(), "new\r\ntext");
        QCOMPARE(view.Text().data(), memory);
        QCOMPARE(Shown(view), "new\ntext");
        QVERIFY(view.Format() == (TTextFormat{TTextEncoding::Utf8, false}));
        view.RewriteText(150000, write(std::string(150000, 'b')), {});
        QCOMPARE(view.Text().data(), memory);
        QCOMPARE(Canvas(view).Line(0), QString(150000, u'b'));

        // 300000 exceeds the capacity, so the writing goes into separate memory and the shown text
        // is untouched when it fails. Address, line and format are all checked, because the call
        // also passed a new format that must not take hold.
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, view.RewriteText(300000, fail, {TTextEncoding::Utf8, false}));
        QCOMPARE(view.Text().data(), memory); // new memory was asked for: the text stays
        QCOMPARE(Canvas(view).Line(0), QString(150000, u'b'));
        QVERIFY(view.Format() == TTextFormat{});

        // This time the writing succeeds and the view goes over to the new memory. Room for 300000
        // is kept although six bytes were written, which is why the next call for 300000 finds
        // enough and stays at the same address.
        view.RewriteText(300000, write("larger"), {});
        QCOMPARE(view.Text(), "larger");
        const char* larger = view.Text().data();
        QVERIFY(larger != memory);
        view.RewriteText(300000, write("again"), {});
        QCOMPARE(view.Text().data(), larger);

        // Ten bytes fit, so the view's own memory is being overwritten when the writer throws. The
        // old text is already lost, and the view must end up empty instead of showing "part".
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, view.RewriteText(10, fail, {}));
        QCOMPARE(view.Text(), "");
        QCOMPARE(Shown(view), "");

        view.SetText("loaded", {}); // not the view's std::string: new memory
        // The room asked for is no limit: nine bytes are written here though none were asked for.
        view.RewriteText(0, write("converted"), {});
        QCOMPARE(view.Text(), "converted");
    }

    void clearEmptiesTextAndFormat()
    {
        TDocumentView view;
        view.SetText(HangulUtf8, {TTextEncoding::Utf8, true});
        view.Clear();
        QVERIFY(view.Text().isEmpty());
        QVERIFY(view.Format() == TTextFormat{});
        QVERIFY(Shown(view).isEmpty());
    }

    // Both bars are moved off zero first and checked, or the zeros at the end would prove nothing.
    // The second text also overflows in both directions, so the bars return to 0 because the view
    // resets them and not because their ranges vanish.
    void newTextStartsAtItsBeginning()
    {
        TDocumentView view;
        view.resize(150, 80);
        view.show();
        view.SetText(LongLines(50), {});
        TTextCanvas& canvas = Canvas(view);
        canvas.SelectAll();
        canvas.verticalScrollBar()->setValue(canvas.verticalScrollBar()->maximum());
        canvas.horizontalScrollBar()->setValue(canvas.horizontalScrollBar()->maximum());
        QVERIFY(canvas.verticalScrollBar()->value() > 0);
        QVERIFY(canvas.horizontalScrollBar()->value() > 0);

        view.SetText(LongLines(40), {});
        QVERIFY(canvas.SelectedText().isEmpty());
        QCOMPARE(canvas.verticalScrollBar()->value(), 0);
        QCOMPARE(canvas.horizontalScrollBar()->value(), 0);
    }

    // Covers typing, both deleting keys, cutting and pasting. The shown lines and the kept bytes
    // are compared separately, since a change could reach one without the other.
    void userCannotChangeTheText()
    {
        TViewWindow w;
        w.view->SetText("abc", {});
        w.view->setFocus();
        QTest::keyClicks(&Canvas(*w.view), "xyz");
        QTest::keyClick(&Canvas(*w.view), Qt::Key_Delete);
        QTest::keyClick(&Canvas(*w.view), Qt::Key_Backspace);
        QTest::keyClick(&Canvas(*w.view), Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(&Canvas(*w.view), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Shown(*w.view), QString("abc"));
        QCOMPARE(w.view->Text(), QByteArray("abc"));
    }

    void loadsAndSavesFiles()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("source.txt");
        // The load below is given no encoding. Showing the Hangul correctly means that it settled
        // on CP949 for these bytes by itself.
        const QByteArray bytes = HangulCp949 + "\r\nline";
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what QFile still buffers; the view opens the same path next.
        file.close();

        TDocumentView view;
        view.LoadFromFile(source);
        QCOMPARE(Shown(view), QString("한글\nline"));
        QCOMPARE(Canvas(view).verticalScrollBar()->value(), 0);

        const QString target = dir.filePath("target.txt");
        view.SaveToFile(target);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), view.Text());
    }

    // The view starts with a text and a format so that a load clearing either before it fails
    // would be noticed.
    void failedLoadLeavesTheViewAsItWas()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("missing.txt");
        TDocumentView view;
        view.SetText(HangulUtf8, {TTextEncoding::Utf8, false});
        // A try block is used instead of the throwing macro because the message is checked too.
        // QFAIL leaves the test, so the checks after the block run only once the error has been
        // caught.
        try {
            view.LoadFromFile(missing);
            QFAIL("no error for a missing file");
        } catch (const TDocumentError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), "Cannot open file " + missing);
        }
        QCOMPARE(view.Text(), HangulUtf8);
        QVERIFY(view.Format() == (TTextFormat{TTextEncoding::Utf8, false}));
        QCOMPARE(Shown(view), QString("한글"));
    }

    void failedSaveThrows()
    {
        QTemporaryDir dir;
        TDocumentView view;
        view.SetText("abc", {});
        // The folders in the path do not exist inside the fresh temporary directory, so the file
        // cannot be created there.
        QVERIFY_THROWS_EXCEPTION(TDocumentError, view.SaveToFile(dir.filePath("no/such/folder.txt")));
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
        // Lets pending events, such as those of a layout change, be handled before the visibility
        // of the bar is read.
        QCoreApplication::processEvents();
        QCOMPARE(Canvas(*w.view).horizontalScrollBar()->isVisible(), !wrap);
        // With wrapping off row 0 is the whole line of 300 letters, so the comparison is false
        // like wrap; with wrapping on the row is shorter and both are true.
        QCOMPARE(Canvas(*w.view).Row(0).size() < 300, wrap); // the first line continues on more rows
        QCOMPARE(w.view->Text(), LongLines(1));
    }

    void keepsTheTabKey_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Tab") << Qt::Key_Tab << Qt::KeyboardModifiers();
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still
        // set, so the rows with Shift use that key.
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
        // Sent to the widget that really holds the focus, as a key from the keyboard would be.
        // Unhandled, Tab would move the focus and Ctrl+Tab would change the page; the checks after
        // it cover both.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QVERIFY(w.view->hasFocus());
        QCOMPARE(w.pages->currentIndex(), 0);
        QCOMPARE(Shown(*w.view), QString("abc"));
    }

    void showsTheSelectionOnlyWhileFocused()
    {
        TViewWindow w;
        w.view->SetText("selected text", {});
        TTextCanvas& canvas = Canvas(*w.view);
        canvas.SelectAll();
        // The colour of the active group, as the window stays active throughout: only the focus
        // moves within it. That separates losing the focus from the window becoming inactive.
        const QColor highlight = canvas.palette().color(QPalette::Active, QPalette::Highlight);

        w.view->setFocus();
        QVERIFY(Contains(canvas.viewport()->grab().toImage(), highlight));
        w.after->setFocus();
        QVERIFY(!Contains(canvas.viewport()->grab().toImage(), highlight));
        // Losing the focus hides the selection without dropping it.
        QCOMPARE(canvas.SelectedText(), QString("selected text"));
    }

    void scrollBarsShowOnlyWhileNeeded_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("short text") << QByteArray("abc") << false << false << false;
        // LongLines(1) has two lines, the second one empty, which still fit the height, so only
        // the horizontal bar is expected.
        QTest::newRow("one long line") << LongLines(1) << false << false << true;
        QTest::newRow("many short lines") << QByteArray("x\r\n").repeated(50) << false << true << false;
        QTest::newRow("many long lines") << LongLines(50) << false << true << true;
        QTest::newRow("many long lines wrapped") << LongLines(50) << true << true << false;
    }

    void scrollBarsShowOnlyWhileNeeded()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, wrap);
        QFETCH(bool, vertical);
        QFETCH(bool, horizontal);
        TViewWindow w;
        w.view->SetWordWrap(wrap);
        w.view->SetText(text, {});
        QCoreApplication::processEvents();
        QCOMPARE(Canvas(*w.view).verticalScrollBar()->isVisible(), vertical);
        QCOMPARE(Canvas(*w.view).horizontalScrollBar()->isVisible(), horizontal);
    }

    void horizontalRangeFollowsTheWidestLine()
    {
        TViewWindow w;
        TTextCanvas& canvas = Canvas(*w.view);
        // The widest line is in the middle, between two short ones, so a range taken from the
        // first or last line would be wrong.
        const auto range = [&](int width) {
            w.view->SetText("a\r\n" + QByteArray(width, 'x') + "\r\nb", {});
            return canvas.horizontalScrollBar()->maximum();
        };
        const qreal advance = QFontMetricsF(canvas.font()).horizontalAdvance(u'x');
        const int narrow = range(300);
        const int wide = range(600);
        QVERIFY(narrow > 0);
        // The range is the widest line less what the viewport shows. Subtracting two ranges
        // cancels the viewport and any margin, leaving the advance of the 300 extra letters; one
        // pixel is allowed for rounding. This holds only if the narrower line overflows already,
        // hence the check that its range is above 0.
        QVERIFY2(qAbs(wide - narrow - 300 * advance) <= 1, qPrintable(QString::number(wide - narrow)));
    }

    void wrappedRowsBreakAtTheLastSpace_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("spaces");
        QTest::newRow("words") << QString("word ").repeated(80) << true;
        QTest::newRow("Hangul words") << QString("한글 문장 ").repeated(40) << true;
        QTest::newRow("tabs") << QString("ab\t").repeated(80) << true;
        QTest::newRow("one long word") << QString(300, u'x') << false;
        // Each character is a surrogate pair of two UTF-16 units and there is no space to break
        // at, so rows must break between characters without parting a pair.
        QTest::newRow("surrogate pairs") << QString("😀").repeated(150) << false;
    }

    void wrappedRowsBreakAtTheLastSpace()
    {
        QFETCH(QString, line);
        QFETCH(bool, spaces);
        TViewWindow w;
        w.view->SetWordWrap(true);
        w.view->SetText(line.toUtf8(), {TTextEncoding::Utf8, false});
        TTextCanvas& canvas = Canvas(*w.view);
        QVERIFY(canvas.RowCount() > 1);
        QCOMPARE(Rows(canvas), line);
        const QFontMetricsF metrics(canvas.font());
        for (qsizetype row = 0; row < canvas.RowCount(); ++row) {
            const QString shown = canvas.Row(row);
            QVERIFY(!shown.isEmpty());
            QVERIFY2(!shown.back().isHighSurrogate(), "a surrogate pair stays on one row");
            // Rows with tabs are left out because a tab's width depends on where it starts, which
            // plain font metrics do not know. The others are trimmed first: the space a row breaks
            // after may reach past the right edge.
            if (!shown.contains(u'\t'))
                QVERIFY(metrics.horizontalAdvance(shown.trimmed()) <= canvas.viewport()->width());
            // The last row is exempt, as it ends with the line and not at a chosen break.
            if (spaces && row + 1 < canvas.RowCount())
                QVERIFY2(shown.back().isSpace(), qPrintable(shown));
        }
    }

    void resizingBreaksTheRowsAgain()
    {
        TDocumentView view;
        view.resize(200, 100);
        view.show();
        view.SetWordWrap(true);
        const QString line = QString("word ").repeated(80);
        view.SetText(line.toUtf8(), {});
        TTextCanvas& canvas = Canvas(view);
        const qsizetype narrowRows = canvas.RowCount();

        view.resize(400, 100);
        QCoreApplication::processEvents();
        // Twice the width must give fewer rows, yet still more than one, so the line is known to
        // have been wrapped again and not simply unwrapped. The joined rows must still give the
        // line.
        QVERIFY(canvas.RowCount() < narrowRows);
        QVERIFY(canvas.RowCount() > 1);
        QCOMPARE(Rows(canvas), line);

        view.SetWordWrap(false);
        QCOMPARE(canvas.RowCount(), 1);
    }

    void selectsWithTheMouseAndCopies()
    {
        TViewWindow w;
        w.view->SetText("abc\r\ndef\rghi", {});
        TTextCanvas& canvas = Canvas(*w.view);
        QWidget* viewport = canvas.viewport();
        QClipboard* clipboard = QGuiApplication::clipboard();

        QTest::mousePress(viewport, Qt::LeftButton, {}, RowStart(canvas, 0));
        QTest::mouseMove(viewport, RowEnd(canvas, 1));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, RowEnd(canvas, 1));
        QVERIFY(w.view->hasFocus());
        QCOMPARE(canvas.SelectedText(), QString("abc\ndef"));

        // Shift+click keeps the anchor at the start of row 0 and moves the caret to the start of
        // row 2. The break after "def" now lies inside the selection, so the text gains a final
        // LF.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, RowStart(canvas, 2));
        QCOMPARE(canvas.SelectedText(), QString("abc\ndef\n"));
        QTest::keyClick(&canvas, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QString("abc\ndef\n"));

        QTest::keyClick(&canvas, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&canvas, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QString("abc\ndef\nghi"));

        // A plain click drops the selection. Copying with nothing selected must then leave the
        // clipboard as the last copy made it.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, RowEnd(canvas, 1));
        QVERIFY(canvas.SelectedText().isEmpty());
        QTest::keyClick(&canvas, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QString("abc\ndef\nghi"));
        // The copied text had LF for its breaks, while the bytes still hold CR LF and a lone CR.
        QCOMPARE(w.view->Text(), QByteArray("abc\r\ndef\rghi"));
    }

    // A finished selection, by the mouse, by Shift and a moving key or by Ctrl+A, is offered for
    // middle-click pasting; it is taken back when the view gets a new text.
    void selectionBecomesThePrimarySelection()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Primary selection is a feature of some window systems, X11 among them; elsewhere there
        // is nothing to test.
        if (!clipboard->supportsSelection())
            QSKIP("this platform has no primary selection");
        TViewWindow w;
        w.view->SetText("abc\r\ndef\rghi", {});
        TTextCanvas& canvas = Canvas(*w.view);
        QWidget* viewport = canvas.viewport();

        QTest::mousePress(viewport, Qt::LeftButton, {}, RowStart(canvas, 0));
        QTest::mouseMove(viewport, RowEnd(canvas, 1));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, RowEnd(canvas, 1));
        QCOMPARE(clipboard->text(QClipboard::Selection), QString("abc\ndef"));

        // The caret is at the end of "def" and the anchor at the start, so moving left with Shift
        // gives up the last letter and offers the shorter selection.
        QTest::keyClick(&canvas, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(clipboard->text(QClipboard::Selection), QString("abc\nde"));
        // Moving without Shift ends the selection in the view, but the text offered last stays
        // available for pasting.
        QTest::keyClick(&canvas, Qt::Key_Right);
        QCOMPARE(clipboard->text(QClipboard::Selection), QString("abc\nde"));

        QTest::keyClick(&canvas, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(clipboard->text(QClipboard::Selection), QString("abc\ndef\nghi"));
        // Ownership is checked before the text is replaced, so that losing it afterwards can be
        // put down to the new text.
        QVERIFY(clipboard->ownsSelection());

        w.view->SetText("other", {});
        QVERIFY(!clipboard->ownsSelection());
        QCOMPARE(clipboard->text(QClipboard::Selection), QString());
    }

    void selectsToTheEndOfALongLine()
    {
        TViewWindow w;
        const QByteArray line(10000, 'x');
        w.view->SetText(line + "\r\nshort", {});
        TTextCanvas& canvas = Canvas(*w.view);
        QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, RowStart(canvas, 0));
        QTest::keyClick(&canvas, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(canvas.SelectedText(), QString(line));
        // Shift+End carries the caret thousands of letters to the right, and the view must scroll
        // after it.
        QVERIFY(canvas.horizontalScrollBar()->value() > 0);
        QTest::keyClick(&canvas, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(canvas.SelectedText(), QString(line).chopped(1));
        // The view is still scrolled far to the right here, with "short" out of sight on the left.
        // A click in its row must nevertheless resolve to its last column.
        QTest::mouseClick(canvas.viewport(), Qt::LeftButton, Qt::ShiftModifier, RowEnd(canvas, 1));
        QCOMPARE(canvas.SelectedText(), QString(line + "\nshort"));
    }

    // A line wider than the horizontal scroll bar's range of pixels (here 3 MB of letters at a
    // large size): the bar's units grow, and the caret at the line's end, and the end itself
    // with the bar at its last place, are in view.
    void lineWiderThanTheScrollBarsRangeShowsItsEnd()
    {
        TViewWindow w;
        QFont large = w.view->font();
        large.setPixelSize(1000);
        w.view->SetText(QByteArray(3'000'000, 'x') + "yz", {});
        // The font is set on the view after the text, so the canvas has to take up a new size for
        // a line it already holds.
        w.view->setFont(large);
        TTextCanvas& canvas = Canvas(*w.view);
        canvas.setFocus();
        // Rows taller than the view: only the left edge of what is drawn is looked at.
        const auto inView = [&](TTextPos place) {
            const int left = canvas.CharacterRect(place).left();
            return left >= 0 && left < canvas.viewport()->width();
        };
        QTest::keyClick(&canvas, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(canvas.Caret(), canvas.End());
        QVERIFY(inView(canvas.Caret()));
        // Goes from place to pixel and back. If scaling the bar's units lost precision, the two
        // directions would disagree and the caret's own position would give another column.
        QCOMPARE(canvas.PlaceAt(canvas.CharacterRect(canvas.Caret()).topLeft()), canvas.End());
        QTest::keyClick(&canvas, Qt::Key_Home);
        QCOMPARE(canvas.horizontalScrollBar()->value(), 0);
        QVERIFY(inView(canvas.Caret()));
        canvas.horizontalScrollBar()->setValue(canvas.horizontalScrollBar()->maximum());
        // Moves the bar alone, without the caret, so the end is reached through the bar's range
        // and not by the view following a key.
        QVERIFY(inView(canvas.End()));
    }

    void drawsOnTheParentsColour()
    {
        TViewWindow w;
        w.view->SetText("abc", {});
        const QImage drawn = Canvas(*w.view).viewport()->grab().toImage();
        // The pixel is in the bottom right corner, far from the three letters, so it shows plain
        // background. It must match the page behind, not the base colour that text widgets usually
        // have.
        QCOMPARE(drawn.pixelColor(drawn.width() - 2, drawn.height() - 2),
            w.pages->widget(0)->palette().color(QPalette::Window));
    }

    void caretKeysMoveTheCaretAndTheViewFollows_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<TTextPos>("from");
        QTest::addColumn<TTextPos>("to"); // line -1: the page's rows away in that direction
        const Qt::KeyboardModifiers none;
        const TTextPos middle{20, 150};
        QTest::newRow("Right") << Qt::Key_Right << none << middle << TTextPos{20, 151};
        QTest::newRow("Left") << Qt::Key_Left << none << middle << TTextPos{20, 149};
        // A break counts as one step: right from column 300 goes to column 0 of the next line, and
        // left goes back.
        QTest::newRow("Right at a line's end") << Qt::Key_Right << none << TTextPos{20, 300} << TTextPos{21, 0};
        QTest::newRow("Left at a line's start") << Qt::Key_Left << none << TTextPos{21, 0} << TTextPos{20, 300};
        QTest::newRow("Left at the start") << Qt::Key_Left << none << TTextPos{} << TTextPos{};
        QTest::newRow("Down") << Qt::Key_Down << none << middle << TTextPos{21, 150};
        QTest::newRow("Up") << Qt::Key_Up << none << middle << TTextPos{19, 150};
        QTest::newRow("Home") << Qt::Key_Home << none << middle << TTextPos{20, 0};
        QTest::newRow("End") << Qt::Key_End << none << middle << TTextPos{20, 300};
        QTest::newRow("Ctrl+Home") << Qt::Key_Home << Qt::KeyboardModifiers(Qt::ControlModifier) << middle
                                   << TTextPos{};
        QTest::newRow("Ctrl+End") << Qt::Key_End << Qt::KeyboardModifiers(Qt::ControlModifier) << middle
                                  << TTextPos{50, 0};
        QTest::newRow("PageDown") << Qt::Key_PageDown << none << middle << TTextPos{-1, 1};
        QTest::newRow("PageUp") << Qt::Key_PageUp << none << middle << TTextPos{-1, -1};
        QTest::newRow("a letter") << Qt::Key_J << none << middle << middle;
    }

    void caretKeysMoveTheCaretAndTheViewFollows()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(TTextPos, from);
        QFETCH(TTextPos, to);
        TViewWindow w;
        w.view->SetText(LongLines(50), {});
        w.view->setFocus();
        TTextCanvas& canvas = Canvas(*w.view);
        const int page = canvas.verticalScrollBar()->pageStep();
        QVERIFY(page > 1);
        if (to.line < 0)
            to = {from.line + to.column * page, from.column};
        // Both runs start from an empty selection at the same place and must lead the caret to the
        // same target. Without Shift the anchor comes along; with Shift it stays behind.
        for (const bool shift : {false, true}) {
            canvas.Select(from, from);
            QTest::keyClick(&canvas, key, modifiers | (shift ? Qt::ShiftModifier : Qt::NoModifier));
            QCOMPARE(canvas.Caret(), to);
            QCOMPARE(canvas.Anchor(), shift ? from : to);
            QVERIFY2(!canvas.CharacterRect(to).isEmpty(), "the caret is in view");
        }
    }

    void caretMovesByWrappedRows()
    {
        TViewWindow w;
        w.view->SetWordWrap(true);
        w.view->SetText(QByteArray("word ").repeated(80) + "\r\nnext", {});
        w.view->setFocus();
        TTextCanvas& canvas = Canvas(*w.view);
        const kelvo::window::TSpan first = canvas.RowSpan({0, 0});
        // The line is 400 characters long, so a first row ending sooner proves that it continues
        // on another row.
        QVERIFY(first.end < 400);
        QTest::keyClick(&canvas, Qt::Key_Down);
        // One place lies between two rows, at the first row's end and the second row's start. It
        // belongs to the second row, which is why Down from column 0 arrives there and why End
        // stops one column earlier.
        QCOMPARE(canvas.Caret(), (TTextPos{0, first.end}));
        QTest::keyClick(&canvas, Qt::Key_Up);
        QCOMPARE(canvas.Caret(), (TTextPos{}));
        QTest::keyClick(&canvas, Qt::Key_End);
        QCOMPARE(canvas.Caret(), (TTextPos{0, first.end - 1})); // before the space the row breaks after
        QTest::keyClick(&canvas, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(canvas.Caret(), (TTextPos{1, 4}));
        QTest::keyClick(&canvas, Qt::Key_Up);
        QCOMPARE(canvas.Caret().line, 0);
        // Up from the second line goes to the last wrapped row of the first, not to the line's
        // first row.
        QCOMPARE(canvas.RowSpan(canvas.Caret()).end, 400); // the line's last row
    }

    // Beyond a small size the rows are estimated from the bytes and found as they are reached;
    // every row must still come in its turn, and either end must show.
    void largeWrappedTextShowsEveryRowInTurn_data()
    {
        QTest::addColumn<QByteArray>("text");
        QByteArray lines;
        // The repeat count runs through 0 to 89 in scattered order, starting 0, 37, 74, 21,
        // because 37 and 90 share no factor. Empty, short and many-row lines are thus mixed, which
        // makes row counts estimated from bytes differ from the real ones.
        for (int line = 0; lines.size() < 400 * 1024; ++line)
            lines += QByteArray("word ").repeated(line * 37 % 90) + "\xed\x95\x9c\xea\xb8\x80\t\r\n";
        QTest::newRow("lines of many lengths") << lines;
        // Twelve bytes repeated 40000 times, 480000 bytes in one line, so rows have to be found
        // inside a line without a break to start from.
        QTest::newRow("one line") << QByteArray("word \xed\x95\x9c\xea\xb8\x80 ").repeated(40000);
    }

    void largeWrappedTextShowsEveryRowInTurn()
    {
        QFETCH(QByteArray, text);
        TViewWindow w;
        w.view->SetWordWrap(true);
        w.view->SetText(text, {TTextEncoding::Utf8, false});
        TTextCanvas& canvas = Canvas(*w.view);
        QScrollBar& bar = *canvas.verticalScrollBar();
        const auto top = [&] { return canvas.PlaceAt(RowStart(canvas, 0)); };
        // Works out the following row from the row's span alone: the next row starts where this
        // one ends, or at column 0 of the next line if this one reaches the line's end.
        const auto nextRow = [&](TTextPos place) {
            const kelvo::window::TSpan row = canvas.RowSpan(place);
            return row.end < canvas.Line(place.line).size() ? TTextPos{place.line, row.end}
                                                            : TTextPos{place.line + 1, 0};
        };
        // Each single step must move by exactly one row, though the bar's range rests on an
        // estimate. A skipped or repeated row would make the top differ from nextRow.
        for (int step = 0; step < 300; ++step) {
            const TTextPos before = top();
            bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
            QCOMPARE(top(), nextRow(before));
        }
        // Jumps into parts not reached by stepping. Which row comes up depends on the estimate, so
        // the test asks only that the top is the start of a row and not a place in the middle of
        // one.
        for (const int value : {bar.maximum() / 3, bar.maximum() / 2, bar.maximum() - 1}) {
            bar.setValue(value);
            QCOMPARE(canvas.RowSpan(top()).start, top().column); // a row's start
        }
        bar.setValue(bar.maximum());
        QVERIFY2(!canvas.CharacterRect(canvas.End()).isEmpty(), "the end shows");
        QTest::keyClick(&canvas, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(top(), TTextPos{});
        QTest::keyClick(&canvas, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(!canvas.CharacterRect(canvas.End()).isEmpty());
    }

    // Lines of one row each in a text beyond the exact size: the estimate is exact, so the bar's
    // every value shows that line at the top, and the line at the top sets the bar back to it.
    void largeWrappedTextOfOneRowLinesScrollsLineByLine()
    {
        QByteArray text;
        // Each line is 8 bytes with its break, 480000 bytes in total. As the lines are equally
        // long and take one row each, bytes and rows are in proportion.
        for (int line = 0; line < 60000; ++line)
            text += "line " + QByteArray::number(line % 10) + "\r\n";
        TViewWindow w;
        w.view->SetWordWrap(true);
        w.view->SetText(text, {});
        TTextCanvas& canvas = Canvas(*w.view);
        QScrollBar& bar = *canvas.verticalScrollBar();
        // The last value is one less than the maximum because a single step follows, and it needs
        // room to add one.
        for (const int value : {1, 63, 64, 65, 1000, 30001, bar.maximum() - 1}) {
            bar.setValue(value);
            QCOMPARE(bar.value(), value);
            QCOMPARE(canvas.PlaceAt(RowStart(canvas, 0)), (TTextPos{value, 0}));
            bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
            QCOMPARE(bar.value(), value + 1);
        }
    }

    void randomMovesKeepTheCaretInTheTextAndInView_data()
    {
        QTest::addColumn<int>("repeats");
        QTest::newRow("small text") << 1;
        QTest::newRow("text beyond the exact size") << 2500;
    }

    // Seeded keys, clicks, wrap changes and resizes: the caret stays on a code point boundary of
    // its line and, after every move, in view.
    void randomMovesKeepTheCaretInTheTextAndInView()
    {
        QFETCH(int, repeats);
        // Holds CR LF, an empty line, a lone CR, a lone LF, a tab, a surrogate pair and Hangul, so
        // moves meet each of them at changing positions.
        const QByteArray piece = QStringLiteral("short\r\n\r\na line with\ttabs and 😀 pairs and words that run on "
                                                "past the width of the view, 한글 문장도 있다\rlast\n")
                                     .toUtf8();
        TViewWindow w;
        w.view->SetText(piece.repeated(repeats), {TTextEncoding::Utf8, false});
        // Guards the second row of the table: 2500 copies pass 262144 bytes only while the piece
        // has at least 105 bytes. Shortening the piece too far fails here instead of quietly
        // testing the small case twice.
        QVERIFY(repeats == 1 || w.view->Text().size() > 256 * 1024);
        w.view->setFocus();
        TTextCanvas& canvas = Canvas(*w.view);
        const QList<Qt::Key> keys{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End,
            Qt::Key_PageUp, Qt::Key_PageDown};
        // The fixed seed gives the same moves on each run, so the step number printed by a failure
        // leads back to the same situation.
        QRandomGenerator random(949);
        for (int step = 0; step < 600; ++step) {
            // Out of 100 draws on average 3 change the wrapping, 2 resize, 5 click and 90 press a
            // key.
            const int what = random.bounded(100);
            if (what < 3) {
                w.view->SetWordWrap(!w.view->WordWrap());
            } else if (what < 5) {
                w.pages->resize(120 + random.bounded(200), 80 + random.bounded(120));
                QCoreApplication::processEvents();
            } else if (what < 10) {
                const QPoint at(
                    random.bounded(canvas.viewport()->width()), random.bounded(canvas.viewport()->height()));
                QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, at);
            } else {
                Qt::KeyboardModifiers modifiers;
                if (random.bounded(4) == 0)
                    modifiers |= Qt::ShiftModifier;
                if (random.bounded(10) == 0)
                    modifiers |= Qt::ControlModifier;
                QTest::keyClick(&canvas, keys[random.bounded(keys.size())], modifiers);
            }
            const TTextPos caret = canvas.Caret();
            QVERIFY(caret.line >= 0 && caret.line < canvas.LineCount());
            const QString line = canvas.Line(caret.line);
            QVERIFY(caret.column >= 0 && caret.column <= line.size());
            // The column may equal the line's length, the place after its last character. That
            // case is tested first because there is no character at that index to look at.
            QVERIFY2(caret.column == line.size() || !line[caret.column].isLowSurrogate(), "inside a pair");
            // Checked after keys only. Changing the wrapping or the size is not a move of the
            // caret, and after it the caret may be out of view.
            if (what >= 10)
                QVERIFY2(!canvas.CharacterRect(caret).isEmpty(), qPrintable(QString("step %1").arg(step)));
        }
    }

    // Cuts between pieces next to pairs, surrogate pairs, bytes that form no character and
    // tabs: the line reads, counts, walks and selects as the line decoded whole.
    void hugeLineIsTheLineDecodedWhole_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<TTextEncoding>("encoding");
        QTest::newRow("CP949 pairs") << HugeLine(HangulCp949 + " ") << TTextEncoding::Cp949;
        // 0x81 starts a pair in CP949, but a space cannot complete it, nor can a tab complete
        // 0xfe. Such a byte stands alone, and the byte after it has to be read for itself.
        QTest::newRow("CP949 lead byte without its trail")
            << HugeLine(HangulCp949 + "\x81 a\xfe\t") << TTextEncoding::Cp949;
        // The trail bytes lie in the ASCII range, so a byte below 0x80 is no proof that a
        // character starts there. 0x41 and 0x5a complete a pair, 0x40 does not. The literal is
        // split before "1" because the hexadecimal escape would otherwise take in that digit.
        QTest::newRow("CP949 pair with an ASCII trail") << HugeLine("\x81\x41\x81\x40\x81\x5a"
                                                                    "1")
                                                        << TTextEncoding::Cp949;
        QTest::newRow("UTF-8 surrogate pairs")
            << HugeLine("\xf0\x9f\x98\x80 " + HangulUtf8 + "\t") << TTextEncoding::Utf8;
        // Each sequence lacks its last byte. On repetition the last one is followed directly by a
        // new lead byte, so a cut piece must tell a sequence broken in the text from one broken by
        // the cut.
        QTest::newRow("UTF-8 sequences cut short") << HugeLine("\xe0\xa0 \xf0\x9f\x98 \xed\x95") << TTextEncoding::Utf8;
        // Without a byte below 0x40: cut inside runs of pairs, and of UTF-8 sequences.
        QTest::newRow("CP949 Hangul alone") << HugeLine(HangulCp949 + HangulCp949 + "\xb0") << TTextEncoding::Cp949;
        // Neither 0xff nor 0x80 starts a pair, and 0xb0 is followed on repetition by 0xff, which
        // cannot complete one. Where pairs begin thus cannot be told from a count of bytes.
        QTest::newRow("CP949 Hangul and bytes alone")
            << HugeLine("\xff" + HangulCp949 + "\x80\xb0") << TTextEncoding::Cp949;
        QTest::newRow("UTF-8 Hangul alone") << HugeLine(HangulUtf8) << TTextEncoding::Utf8;
        // Adds continuation bytes without a lead and a sequence cut short to complete ones, again
        // with no ASCII byte at which to start afresh.
        QTest::newRow("UTF-8 surrogate pairs and continuations alone")
            << HugeLine("\xf0\x9f\x98\x80" + HangulUtf8 + "\x80\xbf\xe0\xa0") << TTextEncoding::Utf8;
    }

    void hugeLineIsTheLineDecodedWhole()
    {
        QFETCH(QByteArray, line);
        QFETCH(TTextEncoding, encoding);
        // Decoding in one go is the reference: the canvas, which reads the line in pieces, must
        // agree with it in each check below.
        const QString whole = kelvo::window::DecodeText(line, encoding);
        TViewWindow w;
        w.view->SetText(line + "\r\nnext", {encoding, false});
        w.view->setFocus();
        TTextCanvas& canvas = Canvas(*w.view);
        QCOMPARE(canvas.Line(0), whole);
        // The five units beyond the line are its break, counted once although it is CR LF, and the
        // four letters of "next".
        QCOMPARE(canvas.Offsets().Count(), whole.size() + 5);
        // Ten units are asked for where three are left; the answer stops at the line's end.
        QCOMPARE(canvas.LineText(0, whole.size() - 3, 10), whole.right(3));
        QRandomGenerator random(949);
        for (int i = 0; i < 50; ++i) {
            const qsizetype from = random.bounded(int(whole.size()));
            // bounded excludes its limit, so one is added to let the range reach the line's end.
            // It may also be empty.
            const qsizetype to = from + random.bounded(int(whole.size() - from) + 1);
            QCOMPARE(canvas.TextBetween({0, from}, {0, to}), whole.mid(from, to - from));
        }
        // Right steps over each code point of the whole line, a surrogate pair at once.
        for (TTextPos place; place.line == 0;) {
            const TTextPos next = canvas.Beside(place, true);
            const bool pair = place.column + 1 < whole.size() && whole[place.column].isHighSurrogate()
                && whole[place.column + 1].isLowSurrogate();
            if (place.column < whole.size())
                QCOMPARE(next, (TTextPos{0, place.column + (pair ? 2 : 1)}));
            else
                QCOMPARE(next, (TTextPos{1, 0}));
            QCOMPARE(canvas.Beside(next, false), place);
            place = next;
        }
        QTest::keyClick(&canvas, Qt::Key_End);
        QCOMPARE(canvas.Caret(), (TTextPos{0, whole.size()}));
        QVERIFY(!canvas.CharacterRect(canvas.Caret()).isEmpty());
        QTest::keyClick(&canvas, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(canvas.SelectedText(), whole);
        w.view->SetWordWrap(true);
        QTest::keyClick(&canvas, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(!canvas.CharacterRect(canvas.End()).isEmpty());
        QTest::keyClick(&canvas, Qt::Key_Up);
        QCOMPARE(canvas.RowSpan(canvas.Caret()).end, whole.size()); // the line's last row
    }

    // Reading a huge line anywhere, to its end included, keeps only a few pieces decoded.
    void hugeLineKeepsFewPiecesDecoded()
    {
        // Five bytes repeated 4194304 times, 20971520 bytes. They are ASCII, so bytes and decoded
        // units have the same positions and the expected values can be read from the bytes.
        const QByteArray line = QByteArray("word ").repeated(4 * 1024 * 1024);
        const kelvo::window::TLineText text(line, TTextEncoding::Cp949);
        QCOMPARE(text[3], u'd');
        QVERIFY(text.KeptUnits() <= 2 * kelvo::window::TLineText::PieceBytes);
        // The size can be known only from the whole line. That is the point of the limit at the
        // end: going through it all must not leave it all decoded.
        QCOMPARE(text.Size(), line.size());
        QCOMPARE(text.Mid(line.size() - 5, 100), QString("word "));
        QCOMPARE(text[line.size() / 2], QChar(line[line.size() / 2]));
        QVERIFY(text.KeptUnits() <= 8 * kelvo::window::TLineText::PieceBytes);
    }

    // Line starts beyond 4 GiB, also after a line longer than that. The bytes are zero pages
    // mapped for reading, so they take little memory; only the breaks are written.
    void indexesLinesBeyondFourGibibytes_data()
    {
        constexpr qsizetype four = qsizetype(1) << 32;
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<std::vector<qsizetype>>("breaks");
        // The breaks lie on both sides of 2^32, where an offset cut to 32 bits would start again
        // from 0. Those at 2^32 - 1 and 2^32 enclose an empty line, and the last one is the text's
        // final byte, so an empty line follows it.
        QTest::newRow("about 4 GiB") << four + 4096
                                     << std::vector<qsizetype>{10, four - 1, four, four + 7, four + 4095};
        // The second line runs from offset 11 to 2^33 + 5, so its length alone, 8589934586 bytes,
        // does not fit 32 bits.
        QTest::newRow("a line across 4 and 8 GiB") << 2 * four + 4096 << std::vector<qsizetype>{10, 2 * four + 5};
    }

    void indexesLinesBeyondFourGibibytes()
    {
#ifdef Q_OS_UNIX
        QFETCH(qsizetype, size);
        QFETCH(std::vector<qsizetype>, breaks);
        void* mapped = mmap(
            nullptr, std::size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        QVERIFY(mapped != MAP_FAILED);
        // Set up after the mapping is known to exist, and before the index. The index is destroyed
        // first, so the bytes stay mapped as long as it can refer to them, also when a check
        // leaves the test early.
        const auto unmap = qScopeGuard([&] { munmap(mapped, std::size_t(size)); });
        madvise(mapped, std::size_t(size), MADV_HUGEPAGE); // read through the huge zero page: fewer faults
        char* bytes = static_cast<char*>(mapped);
        for (const qsizetype at : breaks)
            bytes[at] = '\n';
        const kelvo::window::TLineIndex lines(QByteArrayView(bytes, size));
        QCOMPARE(lines.Count(), qsizetype(breaks.size() + 1));
        qsizetype start = 0;
        // Runs once more than there are breaks, for the line after the last one, which ends at the
        // text's size.
        for (std::size_t line = 0; line <= breaks.size(); ++line) {
            const qsizetype end = line < breaks.size() ? breaks[line] : size;
            // Subtracting the mapping's address shows that a line is a view into the given bytes
            // and not a copy.
            QCOMPARE(lines.LineBytes(qsizetype(line)).data() - bytes, start);
            QCOMPARE(lines.LineBytes(qsizetype(line)).size(), end - start);
            // A line's break adds one byte. The last line has none, and the minimum keeps end + 1
            // from passing the text's size.
            QCOMPARE(lines.BytesWithBreak(qsizetype(line)), std::min(end + 1, size) - start);
            start = end + 1;
        }
        QCOMPARE(lines.Block(1, lines.Count()).size(), size - 11);
#else
        QSKIP("needs memory mapped for reading without taking room");
#endif
    }

    void caretIsDrawnOnlyWhileFocused()
    {
        TViewWindow w;
        w.view->SetText("abc", {});
        TTextCanvas& canvas = Canvas(*w.view);
        // An empty selection between a and b, so no highlight is drawn and the caret is the one
        // thing expected to change with the focus.
        canvas.Select({0, 1}, {0, 1});
        const QColor ink = canvas.palette().color(QPalette::Active, QPalette::Text);
        const QRect at = canvas.CharacterRect({0, 1});
        // One pixel wide, at the left edge of the character after the caret, where the caret is
        // drawn. A wider strip would take in the letter, whose ink has the same colour.
        const auto caretColumn
            = [&] { return canvas.viewport()->grab().toImage().copy(at.left(), at.top(), 1, at.height()); };
        w.after->setFocus();
        const QImage unfocused = caretColumn();
        w.view->setFocus();
        const QImage focused = caretColumn();
        QVERIFY(Contains(focused, ink));
        QVERIFY(focused != unfocused);
    }

    void wheelScrollsDown()
    {
        TViewWindow w;
        w.view->SetText(LongLines(50), {});
        TTextCanvas& canvas = Canvas(*w.view);
        const QPoint centre = canvas.viewport()->rect().center();
        // A vertical angle of -120 is one notch of an ordinary wheel turned towards the user. The
        // event goes to the viewport, the widget under the pointer, with a position in that
        // widget's coordinates.
        QWheelEvent wheel(
            centre, canvas.viewport()->mapToGlobal(centre), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas.viewport(), &wheel);
        QVERIFY(canvas.verticalScrollBar()->value() > 0);
    }
};

// Creates the application object that widgets, focus and clipboard need, then runs the slots. As
// the class with Q_OBJECT is declared in a source file, its moc output has to be included after
// it.
QTEST_MAIN(TestDocumentView)
#include "test_document_view.moc"
