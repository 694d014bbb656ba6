// The count field: its value, typing, stepping by keys and by the two halves of its step
// button, leaving it, setting it, and what it refuses while disabled.

#include "desktop/AccessibleEvents.h"
#include "panel/SpinButton.h"
#include "panel/SpinEdit.h"

#include <QAccessible>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// A shown window with the field and another control to take the focus.
struct TFieldWindow {
    // Declared first because the two initializers below take its address as parent. The window
    // owns both controls and deletes them with itself, so the plain pointers need no clean-up.
    QWidget window;
    TSpinEdit* field = new TSpinEdit(&window);
    // Made after the field, which puts it next in the Tab order; leavingForAnotherControl() counts
    // on Tab going from the field to here.
    QLineEdit* other = new QLineEdit(&window);

    TFieldWindow()
    {
        field->setGeometry(10, 10, 36, 18);
        other->setGeometry(10, 40, 80, 20);
        window.resize(120, 80);
        window.show();
        // A widget has keyboard focus only in the active window, so the tests of focus and keys
        // depend on this and on the wait in init().
        window.activateWindow();
    }
};

// Each test function, and each data row of one, gets a window of its own from init() and loses it
// in cleanup(), so no text, focus or disabled state carries over.
class TestSpinEdit : public QObject {
    Q_OBJECT

    std::unique_ptr<TFieldWindow> F;

private slots:
    void init()
    {
        F = std::make_unique<TFieldWindow>();
        QVERIFY(QTest::qWaitForWindowActive(&F->window));
    }
    void cleanup() { F.reset(); }

    void startsAtZero()
    {
        QCOMPARE(F->field->text(), QStringLiteral("0"));
        QCOMPARE(F->field->Value(), 0.0);
    }

    // Three kinds of text: a number within 0 to 100 reads as itself, one outside as the nearer
    // bound, and anything that is not wholly a number as 0. Nothing is read in part: "12a" gives
    // 0, not 12.
    void value_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("inside") << "42" << 42.0;
        QTest::newRow("lower bound") << "0" << 0.0;
        QTest::newRow("upper bound") << "100" << 100.0;
        QTest::newRow("plus sign") << "+5" << 5.0;
        QTest::newRow("leading zeros") << "007" << 7.0;
        QTest::newRow("negative") << "-3" << 0.0;
        QTest::newRow("above") << "150" << 100.0;
        // Too large for a 32 bit integer, yet it is a number, so it must end at the bound on its
        // side and neither wrap round nor count as unreadable.
        QTest::newRow("beyond 32 bits") << "99999999999" << 100.0;
        QTest::newRow("beyond 32 bits, negative") << "-99999999999" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("lone plus") << "+" << 0.0;
        QTest::newRow("lone minus") << "-" << 0.0;
        QTest::newRow("two signs") << "+-5" << 0.0;
        QTest::newRow("sign after digits") << "5-" << 0.0;
        QTest::newRow("letter after digits") << "12a" << 0.0;
        QTest::newRow("leading space") << " 12" << 0.0;
        // A decimal digit to Unicode, and to QChar::isDigit(), but only the ASCII digits count as
        // digits in this field.
        QTest::newRow("non-ASCII digit") << QStringLiteral("\u0663") << 0.0;
    }
    void value()
    {
        QFETCH(QString, text);
        F->field->setText(text);
        // QTEST compares with the column of that name in the current row.
        QTEST(F->field->Value(), "value");
        QCOMPARE(F->field->text(), text); // reading never rewrites
    }

    // Drawn at its fitting width, "100" starts where "10" starts and ends one digit further
    // on, before the button: nothing is scrolled away or hidden.
    void showsTheWidestCountWhole()
    {
        F->field->resize(F->field->FittingWidth(), 18);
        // Gives the columns left of the button where the digits are drawn. Frame and background
        // are alike in the grab of the empty field and the grab with text, so the pixels that
        // differ belong to the text.
        const auto inkColumns = [this](const char* text) {
            F->field->setText("");
            const QImage none = F->field->grab().toImage();
            F->field->setText(text);
            const QImage drawn = F->field->grab().toImage();
            QList<int> columns;
            for (int x = 0; x < F->field->Button()->x(); ++x)
                for (int y = 0; y < drawn.height(); ++y)
                    if (drawn.pixel(x, y) != none.pixel(x, y)) {
                        // One differing pixel is enough for a column, so each is listed once and
                        // in rising order; front() and back() are then the left and right ends of
                        // the ink.
                        columns << x;
                        break;
                    }
            return columns;
        };
        const QList<int> two = inkColumns("10"), three = inkColumns("100");
        QVERIFY(!two.isEmpty() && !three.isEmpty());
        // Had the longer text been scrolled to fit, its first digit would start further left or be
        // gone.
        QCOMPARE(three.front(), two.front());
        // Both texts end in the same digit, so their right ends lie one digit's advance apart; one
        // pixel is allowed for rounding.
        QVERIFY(three.back() - two.back() >= F->field->fontMetrics().horizontalAdvance(u'0') - 1);
    }

    // The filter judges a key by its character, not by the text it would make: "+-" goes in
    // although it reads as 0. Refusals are counted by key, so "4x2*" leaves "42" and makes two.
    void typing_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("refused");
        QTest::newRow("digits") << ""
                                << "12"
                                << "12" << 0;
        QTest::newRow("signs") << ""
                               << "+-"
                               << "+-" << 0;
        QTest::newRow("letter") << "1"
                                << "a"
                                << "1" << 1;
        QTest::newRow("space") << "1"
                               << " "
                               << "1" << 1;
        QTest::newRow("point") << "1"
                               << "."
                               << "1" << 1;
        QTest::newRow("mixed") << ""
                               << "4x2*"
                               << "42" << 2;
    }
    void typing()
    {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        F->field->setText(start);
        F->field->setFocus();
        // Made after the text and focus are set, so it counts signals from the typing alone.
        QSignalSpy refusals(F->field, &TSpinEdit::KeyRefused);
        QTest::keyClicks(F->field, typed);
        QTEST(F->field->text(), "text");
        // QTEST looks the column up by the type of its first argument, so the count has to be
        // turned into the int the column was declared with.
        QTEST(int(refusals.count()), "refused");
    }

    // Editing keys that carry no character for the text must neither be blocked nor signalled as
    // refused, which the count of 0 at the end covers for Backspace, paste, select all and Delete.
    void controlKeysAndPasteWork()
    {
        F->field->setText("12");
        F->field->setFocus();
        QSignalSpy refusals(F->field, &TSpinEdit::KeyRefused);
        // setText() leaves the caret at the end, so this takes away the 2.
        QTest::keyClick(F->field, Qt::Key_Backspace);
        QCOMPARE(F->field->text(), QStringLiteral("1"));
        QApplication::clipboard()->setText("a b");
        QTest::keyClick(F->field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(F->field->text(), QStringLiteral("1a b")); // pasted text is not filtered
        QTest::keyClick(F->field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(F->field, Qt::Key_Delete);
        QCOMPARE(F->field->text(), QString());
        QCOMPARE(refusals.count(), 0);
    }

    // A commit is taken or refused as a whole: in "1가" the digit would be allowed alone, but
    // nothing goes in, and the refusal is signalled once, not once for each character.
    void inputMethodCommit_data()
    {
        QTest::addColumn<QString>("commit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("refused");
        QTest::newRow("digit") << "7"
                               << "7" << 0;
        QTest::newRow("hangul") << QStringLiteral("가") << "" << 1;
        QTest::newRow("digit and hangul") << QStringLiteral("1가") << "" << 1;
    }
    void inputMethodCommit()
    {
        QFETCH(QString, commit);
        // The field starts with "0"; emptied, it shows nothing but what the commit put in.
        F->field->clear();
        F->field->setFocus();
        QSignalSpy refusals(F->field, &TSpinEdit::KeyRefused);
        // Text still being composed comes first, as it does from a real input method. It must not
        // count as a refusal; only the commit after it is judged.
        QInputMethodEvent composing(QStringLiteral("ㄱ"), {});
        QApplication::sendEvent(F->field, &composing);
        QInputMethodEvent committed;
        committed.setCommitString(commit);
        QApplication::sendEvent(F->field, &committed);
        QTEST(F->field->text(), "text");
        QTEST(int(refusals.count()), "refused");
    }

    // The step is added to the number as typed and the result is then brought into 0 to 100: 150
    // down is 149 and becomes 100, -3 up is -2 and becomes 0. Clamping first would give 99 and 1.
    // Empty or unreadable text counts as 0, so Up makes it 1.
    void stepKeys_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("up") << "4" << int(Qt::Key_Up) << "5";
        QTest::newRow("down") << "4" << int(Qt::Key_Down) << "3";
        QTest::newRow("up at upper bound") << "100" << int(Qt::Key_Up) << "100";
        QTest::newRow("down at lower bound") << "0" << int(Qt::Key_Down) << "0";
        QTest::newRow("up from empty") << "" << int(Qt::Key_Up) << "1";
        QTest::newRow("down from empty") << "" << int(Qt::Key_Down) << "0";
        QTest::newRow("up from no number") << "ab" << int(Qt::Key_Up) << "1";
        QTest::newRow("up from above") << "150" << int(Qt::Key_Up) << "100";
        QTest::newRow("down from above") << "150" << int(Qt::Key_Down) << "100";
        QTest::newRow("down from negative") << "-3" << int(Qt::Key_Down) << "0";
        QTest::newRow("up from negative") << "-3" << int(Qt::Key_Up) << "0";
        QTest::newRow("up from plus sign") << "+5" << int(Qt::Key_Up) << "6";
        // A step writes the number afresh, so the leading zeros are gone, as the plus sign is in
        // the row above.
        QTest::newRow("up from leading zeros") << "007" << int(Qt::Key_Up) << "8";
        QTest::newRow("down from beyond 32 bits") << "99999999999" << int(Qt::Key_Down) << "100";
    }
    void stepKeys()
    {
        QFETCH(QString, start);
        QFETCH(int, key);
        F->field->setText(start);
        F->field->setFocus();
        QTest::keyClick(F->field, Qt::Key(key));
        QTEST(F->field->text(), "text");
    }

    // The halves meet on the diagonal from the top right to the bottom left corner: a point steps
    // up where its two fractions add up to less than 1 and down where they add up to more. 0.85
    // and 0.05 make 0.90, so 5 becomes 6; 0.95 and 0.3 make 1.25, so it becomes 4.
    void stepButtonHalves_data()
    {
        // Points in a button of side s, as fractions of s.
        QTest::addColumn<QPointF>("where");
        QTest::addColumn<QString>("text");
        QTest::newRow("top left corner") << QPointF(0.05, 0.05) << "6";
        QTest::newRow("top right corner, above the diagonal") << QPointF(0.85, 0.05) << "6";
        QTest::newRow("bottom left corner, above the diagonal") << QPointF(0.05, 0.85) << "6";
        QTest::newRow("just above the centre") << QPointF(0.4, 0.4) << "6";
        QTest::newRow("just below the centre") << QPointF(0.6, 0.6) << "4";
        QTest::newRow("bottom right corner") << QPointF(0.95, 0.95) << "4";
        QTest::newRow("right edge, below the diagonal") << QPointF(0.95, 0.3) << "4";
    }
    void stepButtonHalves()
    {
        QFETCH(QPointF, where);
        TSpinButton* button = F->field->Button();
        // The fractions of the rows describe a square; on any other shape the diagonal would run
        // elsewhere.
        QCOMPARE(button->width(), button->height());
        // The space above the button must be the same as that to its right. In this field of 36 x
        // 18 a button 14 high would leave 2, so its last column would have to be 33, since 33 + 2
        // is the field's last column, 35.
        const int frame = (F->field->height() - button->height()) / 2;
        QCOMPARE(button->geometry().right() + frame, F->field->width() - 1); // at the right end
        F->field->setText("5");
        // The focus starts elsewhere, so finding it in the field after the press shows that the
        // press moved it there.
        F->other->setFocus();
        const QPoint point(qRound(where.x() * button->width()), qRound(where.y() * button->height()));
        QTest::mousePress(button, Qt::LeftButton, {}, point);
        QTEST(F->field->text(), "text"); // the step comes with the press
        QVERIFY(F->field->hasFocus());
        QTest::mouseRelease(button, Qt::LeftButton, {}, point);
        QTEST(F->field->text(), "text"); // and the release adds none
    }

    // Held down, the button steps again after 400 ms and then every 100 ms. It takes no focus
    // itself, which keeps it out of the Tab order and leaves the focus to the field.
    void stepButtonRepeatSettings()
    {
        TSpinButton* button = F->field->Button();
        QVERIFY(button->autoRepeat());
        QCOMPARE(button->autoRepeatDelay(), 400);
        QCOMPARE(button->autoRepeatInterval(), 100);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }

    // Leaving rewrites only a number outside the bounds. One inside stays as typed, sign and
    // leading zeros included, and so does text that is no number, though Value() reads it as 0.
    void leaving_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("text");
        const int tab = Qt::TabFocusReason;
        QTest::newRow("above") << "150" << tab << "100";
        QTest::newRow("negative") << "-3" << tab << "0";
        QTest::newRow("beyond 32 bits") << "99999999999" << tab << "100";
        QTest::newRow("by mouse") << "150" << int(Qt::MouseFocusReason) << "100";
        QTest::newRow("inside stays") << "42" << tab << "42";
        QTest::newRow("plus sign stays") << "+5" << tab << "+5";
        QTest::newRow("leading zeros stay") << "050" << tab << "050";
        QTest::newRow("empty stays") << "" << tab << "";
        QTest::newRow("no number stays") << "1-2" << tab << "1-2";
        // When another window or a popup takes over, the user comes back to the same field, so a
        // half-typed number is left alone; the reason in the event is what tells these cases
        // apart.
        QTest::newRow("window switch is no leaving") << "150" << int(Qt::ActiveWindowFocusReason) << "150";
        QTest::newRow("popup is no leaving") << "150" << int(Qt::PopupFocusReason) << "150";
    }
    void leaving()
    {
        QFETCH(QString, start);
        QFETCH(int, reason);
        F->field->setText(start);
        F->field->setFocus();
        // The event is sent by hand to choose its reason. The focus itself does not move;
        // leavingForAnotherControl() covers a real move.
        QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
        QApplication::sendEvent(F->field, &out);
        QTEST(F->field->text(), "text");
    }

    void leavingForAnotherControl()
    {
        F->field->setFocus();
        F->field->setText("150");
        QTest::keyClick(&F->window, Qt::Key_Tab);
        QVERIFY(F->other->hasFocus());
        QCOMPARE(F->field->text(), QStringLiteral("100"));
    }

    // A spin button to assistive technology, as the toolkit's own spin box is: value, bounds
    // and step, and the text.
    void assistiveTechnologySeesASpinButton()
    {
        // The interface belongs to Qt's accessibility cache, so it is not deleted here.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(F->field);
        QCOMPARE(accessible->role(), QAccessible::SpinBox);
        QAccessibleValueInterface* value = accessible->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 100);
        QCOMPARE(value->minimumStepSize().toInt(), 1);
        F->field->setText("42");
        QCOMPARE(value->currentValue().toInt(), 42);
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("42"));
        QAccessibleTextInterface* text = accessible->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 2);
        QCOMPARE(text->text(0, 2), QStringLiteral("42"));
        value->setCurrentValue(7);
        QCOMPARE(F->field->text(), QStringLiteral("7"));
        // A value set through this interface is brought into the bounds like any other.
        value->setCurrentValue(700);
        QCOMPARE(F->field->text(), QStringLiteral("100"));
    }

    // One value change for each change of the number shown, the clamp on leaving included.
    void valueChangesAreSent()
    {
        QList<int> sent;
        // The recorder writes to a local list and sees events of other objects too, hence the test
        // of type and object.
        SetAccessibleEventRecorder([&](QAccessibleEvent& event) {
            if (event.type() == QAccessible::ValueChanged && event.object() == F->field)
                sent << static_cast<QAccessibleValueChangeEvent&>(event).value().toInt();
        });
        F->field->setFocus();
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down})
            QTest::keyClick(F->field, key);
        QTest::keyClick(F->field, Qt::Key_Backspace);
        // Each typed digit changes the number shown and so sends an event: 1, 15, 150. The last is
        // the number as it stands in the text, not the 100 that Value() would give.
        QTest::keyClicks(F->field, "150");
        QTest::keyClick(&F->window, Qt::Key_Tab);
        // Taken out before the comparisons: a failing one returns at once and would leave a
        // recorder that refers to a list no longer there.
        SetAccessibleEventRecorder(nullptr);
        QCOMPARE(F->field->text(), QStringLiteral("100"));
        // From 0: Up, Up and Down give 1, 2, 1; Backspace empties the field, which counts as 0;
        // the digits give 1, 15, 150; leaving brings it to 100.
        QCOMPARE(sent, (QList<int>{1, 2, 1, 0, 1, 15, 150, 100}));
    }

    void setValue_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "0";
        QTest::newRow("inside") << 42 << "42";
        QTest::newRow("below") << -5 << "0";
        QTest::newRow("above") << 250 << "100";
    }
    void setValue()
    {
        QFETCH(int, value);
        // A text that no row expects, so a SetValue() that did nothing would fail in every row, 0
        // included.
        F->field->setText("abc");
        F->field->SetValue(value);
        QTEST(F->field->text(), "text");
    }

    void disabledTakesNothing()
    {
        F->field->setText("5");
        F->field->setEnabled(false);
        // Disabling a widget disables its children, and the button is one of them.
        QVERIFY(!F->field->Button()->isEnabled());
        F->field->setFocus();
        QVERIFY(!F->field->hasFocus());
        QTest::keyClicks(F->field, "7");
        QTest::keyClick(F->field, Qt::Key_Up);
        QTest::mouseClick(F->field->Button(), Qt::LeftButton, {}, QPoint(1, 1));
        // Called directly, with no key or mouse event that Qt could hold back from a disabled
        // widget, so the field has to refuse the step by itself.
        F->field->Step(1);
        QCOMPARE(F->field->text(), QStringLiteral("5")); // still on view
        QVERIFY(!F->field->hasFocus());
    }
};

QTEST_MAIN(TestSpinEdit)
#include "test_spin_edit.moc"
