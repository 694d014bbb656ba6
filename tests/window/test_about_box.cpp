// The About box: its controls, how it opens and closes, where the focus goes, and that
// each About command shows a fresh box, one at a time.

#include "desktop/AccessibleEvents.h"
#include "dialogs/formAbout.h"
#include "formMain.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// The objects that focus events for assistive technology name, in order, while act runs: the
// toolkit's, one for each control that takes the focus, and the window's own.
template <class F>
QList<QObject*> FocusEventsOf(F&& act)
{
    // Both sources append to this one list, so a focus that the toolkit and the window each tell
    // of appears twice.
    QList<QObject*> focused;
    // When the focus goes to no widget at all, now is null and nothing is noted.
    const QMetaObject::Connection changes
        = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
              if (now)
                  focused << now;
          });
    SetAccessibleEventRecorder([&](QAccessibleEvent& event) {
        if (event.type() == QAccessible::Focus)
            focused << event.object();
    });
    act();
    // The recorder holds a reference to the local list, so it has to be taken out before this
    // function returns.
    SetAccessibleEventRecorder(nullptr);
    QObject::disconnect(changes);
    return focused;
}

} // namespace

// A test runs its checks inside the box's own modal loop, through WhileShown, and judges
// afterwards by whether the box was still open. QtTest calls init and cleanup around each test and
// each data row, so every one has a main window of its own.
class TestAboutBox : public QObject {
    Q_OBJECT

    std::unique_ptr<TMainForm> form;

    // Runs the About command; probe acts on the box while it is shown. Returns whether the
    // box was still open after probe; it is closed then, so a failing probe cannot hang.
    bool WhileShown(const std::function<void(TAboutForm&)>& probe)
    {
        // Stays false if the box does not appear. Tests that expect the probe to close the box
        // check for false, those that expect it to stay open check for true, and the rest ignore
        // it.
        bool stillOpen = false;
        // The timer has to be set before the command runs: N7Click returns when the box has
        // closed, so the probe can run only from the box's event loop. The captures by reference
        // hold for the same reason.
        QTimer::singleShot(0, [&] {
            TAboutForm* box = AboutForm;
            QVERIFY(box);
            QTRY_VERIFY(box->isActiveWindow());
            probe(*box);
            // A failed check in probe returns from the probe alone, so control still comes here. A
            // null AboutForm and a hidden box both count as closed.
            stillOpen = AboutForm && AboutForm->isVisible();
            if (stillOpen)
                AboutForm->done(QDialog::Rejected);
        });
        form->N7Click();
        return stillOpen;
    }

private slots:
    void init()
    {
        form = std::make_unique<TMainForm>();
        form->show();
        form->activateWindow(); // where no window manager activates it
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() { form.reset(); }

    void controls()
    {
        WhileShown([](TAboutForm& box) {
            QCOMPARE(box.windowTitle(), QString("이 프로그램은..."));
            QCOMPARE(box.size(), QSize(257, 304));
            // Equal minimum and maximum mean that the user cannot resize the box.
            QCOMPARE(box.minimumSize(), box.maximumSize());
            QVERIFY(!(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            QVERIFY(box.windowFlags() & Qt::WindowCloseButtonHint);
            QCOMPARE(box.font().pixelSize(), 12);

            QCOMPARE(box.Label1->text(), QString("Kelvo v^^u Ver 0.5"));
            QCOMPARE(box.Label1->pos(), QPoint(8, 8));
            QVERIFY(box.Label1->font().bold());
            QCOMPARE(box.Label2->pos(), QPoint(56, 248));
            QVERIFY(box.Label2->text().contains("Kelvo"));
            QVERIFY(box.Label2->text().contains("@example.org"));
            // right() is the last pixel inside the label, so with a width of 257 the largest value
            // that passes is 256.
            QVERIFY(box.Label2->geometry().right() < box.width());

            QCOMPARE(box.Button1->text(), QString("확인"));
            QCOMPARE(box.Button1->geometry(), QRect(88, 272, 75, 25));
            QVERIFY(box.Button1->isDefault());

            // The memo leaves 8 pixels at either side: it starts at 8 and ends at 8 + 241 = 249 of
            // 257.
            QCOMPARE(box.Memo1->geometry(), QRect(8, 24, 241, 209));
            QCOMPARE(box.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QVERIFY(box.Memo1->verticalScrollBar()->isVisible());
            // A maximum above 0 means that the text is taller than the memo; a visible bar alone
            // would not show that.
            QVERIFY2(box.Memo1->verticalScrollBar()->maximum() > 0, "the memo text scrolls");
            QVERIFY(box.Memo1->toPlainText().contains("@example.org"));
        });
    }

    void controlsAreNamed()
    {
        WhileShown([](TAboutForm& box) {
            // Asks for the name through the accessibility interface, as a screen reader gets it,
            // not through the widget's own properties.
            const auto name = [](QWidget* widget) {
                return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
            };
            QCOMPARE(name(box.Memo1), QString("프로그램 설명"));
            QCOMPARE(name(box.Button1), QString("확인"));
            QCOMPARE(name(box.Label1), box.Label1->text());
            QCOMPARE(name(box.Label2), box.Label2->text());
        });
    }

    // Nothing dropped reaches the memo, as nothing typed does.
    void aDropLeavesTheMemoAlone()
    {
        WhileShown([](TAboutForm& box) {
            const QString text = box.Memo1->toPlainText();
            QMimeData data;
            data.setText("dropped");
            // The events go to the box's window, so the point over the middle of the memo is given
            // in the box's coordinates. Qt then finds the widget under it as for a real drag.
            const QPoint at = box.Memo1->viewport()->mapTo(&box, box.Memo1->viewport()->rect().center());
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(box.windowHandle(), &enter);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::NoButton, {});
            // As no widget accepts the drag, Qt warns at the drop. The warning is expected: the
            // test also fails if it does not come.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No drag target set"));
            QCoreApplication::sendEvent(box.windowHandle(), &drop);
            QVERIFY(!enter.isAccepted() && !drop.isAccepted());
            QCOMPARE(box.Memo1->toPlainText(), text);
        });
    }

    void shownModallyOverTheMainWindow()
    {
        WhileShown([this](TAboutForm& box) {
            QCOMPARE(box.parentWidget(), form.get());
            QVERIFY(box.isModal());
            QCOMPARE(QApplication::activeModalWidget(), &box);
        });
    }

    void centredOverTheMainWindow_data()
    {
        // A default QPoint is (0, 0), which isNull() reports as null, so no row can ask for a move
        // to (0, 0) itself.
        QTest::addColumn<QPoint>("place"); // of the main window; none: where it starts
        QTest::addColumn<QSize>("growth");
        QTest::newRow("at start") << QPoint() << QSize(0, 0);
        QTest::newRow("moved") << QPoint(30, 40) << QSize(0, 0);
        QTest::newRow("moved and enlarged") << QPoint(60, 20) << QSize(300, 100);
        QTest::newRow("enlarged only") << QPoint() << QSize(120, 40);
    }

    // Frames included: the box's frame centre on the main window's frame centre.
    void centredOverTheMainWindow()
    {
        QFETCH(QPoint, place);
        QFETCH(QSize, growth);
        const QSize size = form->size() + growth;
        form->resize(size);
        if (!place.isNull())
            form->move(place);
        // The window system may apply a new size or place later, so both are awaited before the
        // box opens and is centred on them.
        QTRY_COMPARE(form->size(), size);
        if (!place.isNull())
            QTRY_COMPARE(form->frameGeometry().topLeft(), place);
        // Worked out anew at each call, so that the waiting check below sees where both frames are
        // by then.
        const auto offCentre
            = [this](const TAboutForm& box) { return box.frameGeometry().center() - form->frameGeometry().center(); };
        WhileShown([&](TAboutForm& box) {
            // Allows 2 pixels because center() rounds to whole pixels: a frame 257 wide from 0 has
            // its centre at 128, one 256 wide at 127.
            QTRY_VERIFY2(std::abs(offCentre(box).x()) <= 2 && std::abs(offCentre(box).y()) <= 2,
                qPrintable(QStringLiteral("off by %1, %2").arg(offCentre(box).x()).arg(offCentre(box).y())));
        });
    }

    // Centring happens as the box opens; moved by the user, it stays where it is put.
    void movedByTheUserItStays()
    {
        WhileShown([](TAboutForm& box) {
            box.move(box.frameGeometry().topLeft() + QPoint(40, 30));
            // Read back after the move and not calculated, so that a window system which adjusts
            // the place does not fail the test.
            const QPoint put = box.frameGeometry().topLeft();
            box.update();
            // Lets the repaint and anything else still queued run; a second centring would show
            // here as a changed place.
            QTest::qWait(50);
            QCOMPARE(box.frameGeometry().topLeft(), put);
        });
    }

    // Where centring would put part of the box off the screen, it stays on it, so that its
    // caption bar can still be reached.
    void keptOnTheScreen()
    {
        const QRect screen = form->screen()->availableGeometry();
        // The main window starts 200 pixels left of the usable screen area and 300 above it. The
        // box has to end with its frame exactly in that area's top left corner.
        form->move(screen.left() - 200, screen.top() - 300);
        WhileShown([&](TAboutForm& box) { QTRY_COMPARE(box.frameGeometry().topLeft(), screen.topLeft()); });
    }

    void closeKeys_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers() << true;
        QTest::newRow("Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
        QTest::newRow("Space") << Qt::Key_Space << Qt::KeyboardModifiers() << true;
        QTest::newRow("Alt+F4") << Qt::Key_F4 << Qt::KeyboardModifiers(Qt::AltModifier) << true;
        // Escape is the one key here that must leave the box open; WhileShown then closes it.
        QTest::newRow("Escape") << Qt::Key_Escape << Qt::KeyboardModifiers() << false;
    }

    void closeKeys()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, closes);
        QSignalSpy exit(form->N6, &QAction::triggered);
        const bool stillOpen = WhileShown([&](TAboutForm& box) {
            // Keys go to the control with the focus, as typed ones would; the box itself takes
            // them if no control has it.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box, key, modifiers);
        });
        QCOMPARE(stillOpen, !closes);
        // Holds for the Escape row too, as WhileShown has closed the box by the time it returns.
        QVERIFY(!AboutForm);
        QVERIFY2(exit.isEmpty(), "only the box closes");
    }

    void closedByItsButtonAndItsCloseBox_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("확인") << false;
        QTest::newRow("close box") << true;
    }

    void closedByItsButtonAndItsCloseBox()
    {
        QFETCH(bool, closeBox);
        QVERIFY(!WhileShown([closeBox](TAboutForm& box) {
            if (closeBox)
                box.close();
            else
                QTest::mouseClick(box.Button1, Qt::LeftButton);
        }));
    }

    void theMemoNeverKeepsTheFocus()
    {
        // The last step of the probe closes the box. A failed comparison leaves the probe early
        // with the box still open, so the outer check fails as well.
        QVERIFY(!WhileShown([](TAboutForm& box) {
            QCOMPARE(QApplication::focusWidget(), box.Button1);
            QTest::mouseClick(box.Memo1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
            QCOMPARE(QApplication::focusWidget(), box.Button1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), box.Button1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }));
    }

    // Tab, Shift+Tab and a click on the memo tell assistive technology of one focus, on the
    // button, which keeps it; F6 and Shift+F6, the main window's keys, do nothing here.
    void focusKeysAndClicksStayOnTheButton_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("focusEvents");
        QTest::newRow("Tab") << "Tab" << 1;
        QTest::newRow("Shift+Tab") << "Shift+Tab" << 1;
        QTest::newRow("click on the memo") << "click" << 1;
        QTest::newRow("F6") << "F6" << 0;
        QTest::newRow("Shift+F6") << "Shift+F6" << 0;
    }

    void focusKeysAndClicksStayOnTheButton()
    {
        QFETCH(QString, action);
        QFETCH(int, focusEvents);
        QList<QObject*> seen;
        QList<QObject*> expected;
        QVERIFY(!WhileShown([&](TAboutForm& box) {
            // Builds a list with the button repeated focusEvents times: one entry for Tab, an
            // empty list for F6.
            expected = QList<QObject*>(focusEvents, box.Button1);
            // Only the action is recorded. The focus that the button takes at opening and the
            // Return that closes the box fall outside.
            seen = FocusEventsOf([&] {
                if (action == "click") {
                    QTest::mouseClick(box.Memo1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
                } else {
                    // Turns the row's text into a key and its modifiers: "Shift+F6" becomes F6
                    // with Shift.
                    const QKeyCombination key = QKeySequence(action)[0];
                    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
                }
            });
            QCOMPARE(QApplication::focusWidget(), box.Button1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }));
        // Order and length count too, so a second event for the same button fails the row just as
        // an event for the memo would.
        QCOMPARE(seen, expected);
    }

    void oneBoxAtATime()
    {
        // WhileShown calls N7Click directly and does not trigger the action, so the box it opens
        // is not counted. Any signal seen here comes from the F1 keys.
        QSignalSpy about(form->N7, &QAction::triggered);
        WhileShown([this](TAboutForm& box) {
            QTest::keyClick(&box, Qt::Key_F1);
            QTest::keyClick(box.Button1, Qt::Key_F1);
            QCOMPARE(AboutForm, &box);
            QCOMPARE(QApplication::activeModalWidget(), &box);
            QVERIFY2(!form->isActiveWindow(), "the main window takes no input");
        });
        QVERIFY(about.isEmpty());
    }

    void eachShowingStartsAfresh()
    {
        // Leaves the memo scrolled to its end with its cursor there, so that state carried over to
        // the next showing would be seen.
        WhileShown([](TAboutForm& box) {
            box.Memo1->verticalScrollBar()->setValue(box.Memo1->verticalScrollBar()->maximum());
            box.Memo1->moveCursor(QTextCursor::End);
        });
        WhileShown([](TAboutForm& box) {
            QCOMPARE(box.Memo1->verticalScrollBar()->value(), 0);
            QCOMPARE(QApplication::focusWidget(), box.Button1);
        });
        // The main window becomes active again only when the window system says so, hence the
        // wait.
        QTRY_COMPARE(QApplication::activeWindow(), form.get());
    }
};

QTEST_MAIN(TestAboutBox)
#include "test_about_box.moc"
