// What assistive technology reads of the document views through Qt's accessibility API: role,
// states and name, the text and its pieces at offsets, selection and caret, places on the
// screen, and the events of a new text, a moved caret and a changed selection.

#include "DocumentText.h"
#include "view/DocumentView.h"
#include "view/TextCanvas.h"
#include "view/ViewAccessibility.h"

#include <QAccessible>
#include <QTabWidget>
#include <QtTest>

using kelvo::documents::TTextEncoding;

namespace {

// Finds the canvas at any depth below the view. The result is used unchecked, so the view must
// already have made it.
TTextCanvas& Canvas(TDocumentView& view)
{
    return *view.findChild<TTextCanvas*>();
}

QAccessibleInterface& Accessible(TDocumentView& view)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&Canvas(view));
    Q_ASSERT(accessible);
    return *accessible;
}

// The interface belongs to the canvas and reads its present text, so a test may keep the reference
// across SetText() and Clear().
QAccessibleTextInterface& TextOf(TDocumentView& view)
{
    return *Accessible(view).textInterface();
}

// The two views on their pages, as in the main window.
struct TPages {
    QTabWidget pages;
    // Made without a parent; addTab() gives each view to the tab widget, which then deletes it.
    TDocumentView* source = new TDocumentView;
    TDocumentView* converted = new TDocumentView;

    TPages()
    {
        // The titles given here are the names the views must report to assistive technology.
        pages.addTab(source, QStringLiteral("원본"));
        pages.addTab(converted, QStringLiteral("변환"));
        pages.resize(300, 200);
        pages.show();
        pages.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&pages));
    }
};

// What the events said, kept after the events are gone.
struct TReported {
    // The defaults mark what an event did not carry: -1 is no valid offset, so a field left at it
    // was not filled for this type.
    QAccessible::Event type = QAccessible::InvalidEvent;
    int cursor = -1;
    int selectionStart = -1;
    int selectionEnd = -1;
    QString removed;
    QString inserted;
};

// Global because Record() is a free function with no object to keep them in. init() empties it
// before each test and each data row.
QList<TReported> Reported;

// Copies out what the tests need while the event is still alive. Each cast is made only after its
// type has been checked, since just that kind of event has the fields read.
void Record(QAccessibleEvent* event)
{
    TReported reported;
    reported.type = event->type();
    if (event->type() == QAccessible::TextCaretMoved)
        reported.cursor = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
    if (event->type() == QAccessible::TextSelectionChanged) {
        auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        reported.selectionStart = selection->selectionStart();
        reported.selectionEnd = selection->selectionEnd();
    }
    if (event->type() == QAccessible::TextUpdated) {
        auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
        reported.removed = update->textRemoved();
        reported.inserted = update->textInserted();
    }
    Reported << reported;
}

// Keeps the order of arrival, so last() is the newest event of the type. The list may be empty, so
// a test that calls first() or last() relies on such an event having come.
QList<TReported> ReportedOf(QAccessible::Event type)
{
    QList<TReported> of;
    for (const TReported& reported : Reported)
        if (reported.type == type)
            of << reported;
    return of;
}

// The offsets used below count from here: the lines start at 0, 4 and 12, the line breaks are at 3
// and 11, the space is at 6, and the length is 16.
const QString Sample = QStringLiteral("abc\n한글 word\nlast");

} // namespace

class TestViewAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { kelvo::window::SetAccessibleEventSink(Record); }

    // Runs before a test builds its TPages, so events from the set-up are recorded as well; tests
    // that count events clear the list again afterwards.
    void init() { Reported.clear(); }

    void viewsAreNamedReadOnlyMultiLineText()
    {
        TPages w;
        for (auto [view, name] : {std::pair{w.source, "원본"}, std::pair{w.converted, "변환"}}) {
            QAccessibleInterface& accessible = Accessible(*view);
            QCOMPARE(accessible.role(), QAccessible::EditableText);
            QCOMPARE(accessible.text(QAccessible::Name), QString::fromUtf8(name));
            const QAccessible::State state = accessible.state();
            // The role is that of editable text, so these states are what tells a reader that the
            // text can be read and selected but not changed.
            QVERIFY(state.readOnly && state.multiLine && state.focusable && state.selectableText);
            QVERIFY(!state.editable);
            QVERIFY(accessible.textInterface());
        }
        w.source->setFocus();
        QVERIFY(Accessible(*w.source).state().focused);
        QVERIFY(!Accessible(*w.converted).state().focused);
    }

    // The view and the canvas's viewport pass their focus on to the canvas; assistive technology
    // must see one focused object, the text, not its containers as well.
    void onlyTheTextIsFocused()
    {
        TPages w;
        for (TDocumentView* view : {w.source, w.converted}) {
            // A widget on a hidden page cannot have the focus, so the page is brought to the front
            // first.
            w.pages.setCurrentWidget(view);
            view->setFocus();
            QTRY_VERIFY(Canvas(*view).hasFocus());
            QList<QWidget*> widgets = view->findChildren<QWidget*>();
            // findChildren() gives the descendants only; the view itself could report focus too
            // and has to be checked with them.
            widgets << view;
            QStringList focused;
            for (QWidget* widget : widgets)
                if (QAccessible::queryAccessibleInterface(widget)->state().focused)
                    focused << QString::fromLatin1(widget->metaObject()->className());
            QCOMPARE(focused, QStringList{QStringLiteral("TTextCanvas")});
        }
    }

    void givesTheTextAndItsCount()
    {
        TPages w;
        // One line ends in CR LF and the next in a lone CR. Each must count as a single newline,
        // or all offsets after it would be shifted against Sample.
        w.source->SetText("abc\r\n\xed\x95\x9c\xea\xb8\x80 word\rlast", {TTextEncoding::Utf8, false});
        QAccessibleTextInterface& text = TextOf(*w.source);
        QCOMPARE(text.characterCount(), Sample.size());
        QCOMPARE(text.text(0, text.characterCount()), Sample);
        QCOMPARE(text.text(4, 6), QStringLiteral("한글"));
        // The end offset is not included, so 2 to 5 are three characters, the line break among
        // them.
        QCOMPARE(text.text(2, 5), QStringLiteral("c\n한"));
        w.source->Clear();
        QCOMPARE(text.characterCount(), 0);
        QCOMPARE(text.text(0, 0), QString());
    }

    // For each offset: the piece it lies in and where that piece starts, then the pieces just
    // before and after. The kind of boundary is held as an int and cast back in the test.
    void textAtOffsets_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("boundary");
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("atStart");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const int character = QAccessible::CharBoundary;
        const int word = QAccessible::WordBoundary;
        const int line = QAccessible::LineBoundary;
        const int paragraph = QAccessible::ParagraphBoundary;
        QTest::newRow("character") << 1 << character << "b" << 1 << "a"
                                   << "c";
        // A line break is a character of its own and belongs to the line it ends, so the line
        // pieces below include it.
        QTest::newRow("the line break") << 3 << character << "\n"
                                        << 3 << "c"
                                        << "한";
        QTest::newRow("Hangul character") << 5 << character << "글" << 5 << "한"
                                          << " ";
        // Spaces and line breaks between words are pieces too: the piece before the word at 4 is
        // the break at 3, not the word "abc".
        QTest::newRow("word") << 5 << word << "한글" << 4 << "\n"
                              << " ";
        QTest::newRow("word after a space") << 8 << word << "word" << 7 << " "
                                            << "\n";
        QTest::newRow("line") << 5 << line << "한글 word\n"
                              << 4 << "abc\n"
                              << "last";
        QTest::newRow("last line") << 14 << line << "last" << 12 << "한글 word\n"
                                   << "";
        QTest::newRow("paragraph") << 0 << paragraph << "abc\n"
                                   << 0 << ""
                                   << "한글 word\n";
        // The offset just past the last character is valid: nothing is there, and the piece before
        // it is the last character.
        QTest::newRow("the end") << 16 << character << "" << 16 << "t"
                                 << "";
        QTest::newRow("whole text") << 5 << int(QAccessible::NoBoundary) << Sample << 0 << ""
                                    << "";
    }

    void textAtOffsets()
    {
        QFETCH(int, offset);
        QFETCH(int, boundary);
        QFETCH(QString, at);
        QFETCH(int, atStart);
        QFETCH(QString, before);
        QFETCH(QString, after);
        TPages w;
        w.source->SetText(Sample.toUtf8(), {TTextEncoding::Utf8, false});
        QAccessibleTextInterface& text = TextOf(*w.source);
        const auto type = QAccessible::TextBoundaryType(boundary);
        // Starting at -1 shows up a call that gives the right text but leaves its offsets unset.
        int start = -1;
        int end = -1;
        QCOMPARE(text.textAtOffset(offset, type, &start, &end), at);
        QCOMPARE(start, atStart);
        QCOMPARE(end, atStart + at.size());
        QCOMPARE(text.textBeforeOffset(offset, type, &start, &end), before);
        // The pieces before and after have no column for their offsets; reading the text back
        // between them shows that they fit the piece.
        QCOMPARE(text.text(start, end), before);
        QCOMPARE(text.textAfterOffset(offset, type, &start, &end), after);
        QCOMPARE(text.text(start, end), after);
    }

    // Offsets count UTF-16 units, so this one character takes offsets 1 and 2. It must come back
    // whole, not as half a pair, and end minus start is 2.
    void surrogatePairIsOneCharacter()
    {
        TPages w;
        w.source->SetText(QStringLiteral("a😀b").toUtf8(), {TTextEncoding::Utf8, false});
        int start = -1;
        int end = -1;
        QCOMPARE(TextOf(*w.source).textAtOffset(1, QAccessible::CharBoundary, &start, &end), QStringLiteral("😀"));
        QCOMPARE(end - start, 2);
    }

    void selectionAndCaretBothWays()
    {
        TPages w;
        w.source->SetText(Sample.toUtf8(), {TTextEncoding::Utf8, false});
        QAccessibleTextInterface& text = TextOf(*w.source);
        TTextCanvas& canvas = Canvas(*w.source);
        QCOMPARE(text.selectionCount(), 0);
        QCOMPARE(text.cursorPosition(), 0);

        // From 1 up to but not including 5, across the first line break. The caret goes to the end
        // of the selection, which cursorPosition() then gives.
        text.setSelection(0, 1, 5);
        QCOMPARE(canvas.SelectedText(), QStringLiteral("bc\n한"));
        QCOMPARE(text.selectionCount(), 1);
        int start = -1;
        int end = -1;
        text.selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(1, 5));
        QCOMPARE(text.cursorPosition(), 5);
        QCOMPARE(ReportedOf(QAccessible::TextSelectionChanged).last().selectionEnd, 5);

        text.removeSelection(0);
        QCOMPARE(text.selectionCount(), 0);
        text.setCursorPosition(12);
        // Offset 12 is the start of the third line; the canvas counts lines and columns from 0.
        QCOMPARE(canvas.Caret(), (TTextPos{2, 0}));
        QCOMPARE(ReportedOf(QAccessible::TextCaretMoved).last().cursor, 12);

        canvas.Select({0, 2}, {1, 3});
        text.selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(2, 7));
    }

    void caretKeysAreReported()
    {
        TPages w;
        w.source->SetText(Sample.toUtf8(), {TTextEncoding::Utf8, false});
        w.source->setFocus();
        TTextCanvas& canvas = Canvas(*w.source);
        QAccessibleTextInterface& text = TextOf(*w.source);
        // Setting the text and the focus may have sent events of its own; the counts at the end
        // are to cover the keys alone.
        Reported.clear();
        QTest::keyClick(&canvas, Qt::Key_Down);
        QCOMPARE(text.cursorPosition(), 4);
        QTest::keyClick(&canvas, Qt::Key_End);
        // End stops before the line break at 11, not after it, where the next line would begin.
        QCOMPARE(text.cursorPosition(), 11);
        QTest::keyClick(&canvas, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(text.cursorPosition(), 4);
        int start = -1;
        int end = -1;
        text.selection(0, &start, &end);
        // The selection was made backwards, with the caret at 4, but its offsets come in rising
        // order all the same.
        QCOMPARE(std::pair(start, end), std::pair(4, 11));
        QTest::keyClick(&canvas, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(text.cursorPosition(), text.characterCount());
        QList<int> cursors;
        for (const TReported& reported : ReportedOf(QAccessible::TextCaretMoved))
            cursors << reported.cursor;
        // One event for each key and none besides: Down to 4, End to 11, Shift+Home back to 4,
        // Ctrl+End to 16.
        QCOMPARE(cursors, (QList<int>{4, 11, 4, 16}));
        QCOMPARE(ReportedOf(QAccessible::TextSelectionChanged).size(), 2); // made by Shift+Home, gone with Ctrl+End
    }

    void newTextIsReported()
    {
        TPages w;
        w.source->SetText("old", {});
        Reported.clear();
        w.source->SetText("new\r\ntext", {});
        // Replacing a text is one event that carries both the old and the new, not a removal
        // followed by an insertion.
        QCOMPARE(ReportedOf(QAccessible::TextUpdated).size(), 1);
        QCOMPARE(ReportedOf(QAccessible::TextUpdated).first().removed, QStringLiteral("old"));
        // The event gives line ends as the text interface does, so CR LF arrives as one newline.
        QCOMPARE(ReportedOf(QAccessible::TextUpdated).first().inserted, QStringLiteral("new\ntext"));
        w.source->Clear();
        QCOMPARE(ReportedOf(QAccessible::TextUpdated).last().removed, QStringLiteral("new\ntext"));
        QCOMPARE(ReportedOf(QAccessible::TextUpdated).last().inserted, QString());
    }

    void placesOnTheScreen()
    {
        TPages w;
        w.source->SetText(Sample.toUtf8(), {TTextEncoding::Utf8, false});
        QAccessibleTextInterface& text = TextOf(*w.source);
        // Characters on all three lines, at line starts and within lines, with no line break among
        // them.
        for (const int offset : {0, 1, 5, 9, 13}) {
            const QRect rect = text.characterRect(offset);
            QVERIFY(!rect.isEmpty());
            // The way back from a place to an offset: a point one pixel in from the character's
            // left and halfway down must give the same character.
            QCOMPARE(text.offsetAtPoint(rect.topLeft() + QPoint(1, rect.height() / 2)), offset);
        }
        QVERIFY(text.characterRect(1).left() < text.characterRect(2).left());
        QVERIFY(text.characterRect(1).top() < text.characterRect(5).top());
        // A point outside the view gives -1 and not the nearest character.
        QCOMPARE(text.offsetAtPoint(QPoint(-10000, -10000)), -1);
    }

    // Offsets of many lines are worked out a block of lines at a time, a line longer than a
    // block by itself a piece at a time; each must match the text.
    void offsetsOfALongTextMatchItsText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray lines;
        // Lines of 0 to 49 repeats, two of three ending in CR LF and the third in a bare LF, up to
        // at least 3 MiB. Bytes and text offsets thus drift apart unevenly, and an error in one
        // block shows in all offsets after it.
        for (int line = 0; lines.size() < 3 * 1024 * 1024; ++line)
            lines += QByteArray("\xc7\xd1\xb1\xdb ").repeated(line % 50) + (line % 3 ? "\r\n" : "\n");
        QTest::newRow("lines, then a long one") << lines + QByteArray(1024 * 1024, 'x');
        // 6 bytes 300,000 times over make one line of 1,800,000 bytes.
        const QByteArray huge = QByteArray("\xc7\xd1\xb1\xdb \x81").repeated(300000);
        QTest::newRow("huge lines among short ones")
            << lines.left(100000) + "\r\n" + huge + "\n" + huge + "\r\n" + lines.left(2000000);
    }

    void offsetsOfALongTextMatchItsText()
    {
        QFETCH(QByteArray, bytes);
        // The expected text is decoded in one go and serves as the measure for what the view works
        // out in pieces. SetText() below gets default settings, which must mean the same encoding
        // for the two to match.
        const QString whole = kelvo::window::DecodeText(bytes, TTextEncoding::Cp949)
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        TPages w;
        w.source->SetText(bytes, {});
        QAccessibleTextInterface& text = TextOf(*w.source);
        QCOMPARE(text.characterCount(), whole.size());
        // From the start, well inside, and counted back from the end. The last lies 3 before the
        // end, so the 20 characters asked for run past it, and text() must stop there as mid()
        // does.
        for (const int offset : {0, 1000, 1234567, int(whole.size()) - 1500000, int(whole.size()) - 3}) {
            QCOMPARE(text.text(offset, offset + 20), whole.mid(offset, 20));
            int start = -1;
            int end = -1;
            text.textAtOffset(offset, QAccessible::ParagraphBoundary, &start, &end);
            // A paragraph starts at the beginning of the text or right after a line break,
            // wherever the blocks are cut.
            QCOMPARE(start == 0 || whole[start - 1] == u'\n', true);
            const QString word = text.textAtOffset(offset, QAccessible::WordBoundary, &start, &end);
            QCOMPARE(word, whole.mid(start, end - start));
            // The piece must contain the offset asked for; its end is the first offset no longer
            // in it.
            QVERIFY(start <= offset && offset < end);
        }
    }

    // The event of a new text carries its start only, however long its first line.
    void newTextOfAHugeLineIsReportedByItsStart()
    {
        TPages w;
        // A single line of 5,000,000 bytes without a line break, so the start cannot be cut at the
        // end of a line.
        const QByteArray line = QByteArray("\xc7\xd1\xb1\xdb ").repeated(1000000);
        w.source->SetText(line, {});
        QCOMPARE(ReportedOf(QAccessible::TextUpdated).size(), 1);
        const QString inserted = ReportedOf(QAccessible::TextUpdated).first().inserted;
        // The limit is counted in characters of the decoded text, 1 << 20 = 1,048,576 of them, not
        // in bytes.
        QCOMPARE(inserted.size(), 1 << 20);
        QCOMPARE(inserted, kelvo::window::DecodeText(line, TTextEncoding::Cp949).left(1 << 20));
    }
};

QTEST_MAIN(TestViewAccessibility)
#include "test_view_accessibility.moc"
