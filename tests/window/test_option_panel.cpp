// The option panel: its controls at start, the click cascades and the rules they keep,
// ResetOptions, ReadOptions and the start strings of the memo.

#include "DocumentText.h"
#include "appearance/ReadablePalette.h"
#include "formMain.h"
#include "panel/SpinButton.h"
#include "panel/SpinEdit.h"
#include "view/DocumentView.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <random>

using kelvo::documents::TTextEncoding;
using kelvo::documents::TTextFormat;

namespace {

// Each number is the suffix of an object name, so 9 stands for CheckBox9. The ascending order
// matters: Ticked() reports in this order, and expected lists are compared element by element.
const QList<int> AllBoxes{2, 4, 6, 8, 9, 10, 11, 12, 13, 14};
// The boxes that CheckBox9 governs: enabled exactly while it is ticked and unticked together with
// it. BrokenRule() holds them to that.
const QList<int> JoinOptions{10, 11, 12, 13, 14};

QColor SystemColour(QPalette::ColorRole role)
{
    return QGuiApplication::palette().color(role);
}

// Pixel columns of box's own drawing that hold any ink of its caption.
QList<bool> InkColumns(QCheckBox& box)
{
    const QImage image = box.grab().toImage();
    // The top right pixel serves as background, which relies on the drawing leaving that corner
    // blank. Every other colour counts as ink, including smoothed glyph edges and the box's
    // indicator.
    const QRgb background = image.pixel(image.width() - 1, 0);
    QList<bool> ink(image.width(), false);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            ink[x] = ink[x] || image.pixel(x, y) != background;
    return ink;
}

// The pixel of area in image that stands out most from background, and its contrast.
double StrongestContrast(const QImage& image, const QRect& area, const QColor& background)
{
    // Two equal colours have a ratio of 1, the lowest there is, so an area without any drawing
    // yields 1.
    double strongest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, ContrastRatio(image.pixelColor(x, y), background));
    return strongest;
}

// The range is half open, from included and to excluded, and is clipped to the image. A caller may
// thus pass left - 16 even when that is negative; an empty range holds no ink.
bool AnyInk(const QList<bool>& ink, int from, int to)
{
    for (int x = std::max(0, from); x < std::min<int>(to, ink.size()); ++x)
        if (ink[x])
            return true;
    return false;
}

} // namespace

// Drives the real main window through mouse and key events and compares what its option panel then
// shows. Every test and every data row gets its own window from init(), shown and active, and
// cleanup() destroys it, so no state passes from one row to the next. Tests bring the panel into a
// state with Click() and TypeStartStrings(), then look at it through Ticked(), BrokenRule() or the
// values from ReadOptions(). Clicks must come in an order a user could follow, since a disabled
// box ignores them.
class TestOptionPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<TMainForm> F;

    QCheckBox* Box(int number) const
    {
        // Searches by object name at any depth below Panel2. A number without a box gives a null
        // pointer, which the callers dereference, so pass numbers from AllBoxes.
        return F->Panel2->findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(number));
    }

    // A user's click on the box's indicator; a disabled box ignores it.
    void Click(int number) const
    {
        // A mouse event is sent instead of calling setChecked(), because setChecked() would change
        // a disabled box too and bypass the rule under test.
        QTest::mouseClick(Box(number), Qt::LeftButton, {}, QPoint(7, Box(number)->height() / 2));
    }

    // Clicks in list order, and the order counts: {9, 14} ticks both, while {14, 9} ticks just
    // CheckBox9, as CheckBox14 is still disabled at the first click. A number given twice toggles
    // the box back.
    void Click(const QList<int>& numbers) const
    {
        for (int number : numbers)
            Click(number);
    }

    QList<int> Ticked() const
    {
        QList<int> ticked;
        // Walks AllBoxes rather than the order of clicking, so clicks {14, 2} after CheckBox9 is
        // ticked are reported as {2, 9, 14}.
        for (int number : AllBoxes)
            if (Box(number)->isChecked())
                ticked << number;
        return ticked;
    }

    bool MemoPainted(QPalette::ColorRole role) const
    {
        // Compares with the application's current palette instead of fixed colours, so the check
        // holds under whatever theme the test runs. It can tell the two memo states apart where
        // the theme gives Base and Button different colours.
        return F->Memo1->palette().color(QPalette::Base) == SystemColour(role);
    }

    // The four rules that hold between any two user actions; empty when all hold.
    QString BrokenRule() const
    {
        // Between two bools != is an exclusive or: a field enabled with its box unticked and a
        // field disabled with its box ticked are both caught.
        if (F->RxSpinEdit1->isEnabled() != F->CheckBox2->isChecked()
            || F->RxSpinEdit2->isEnabled() != F->CheckBox4->isChecked())
            return "a count field is enabled other than while its box is ticked";
        for (int number : JoinOptions) {
            // Two separate demands. While CheckBox9 is unticked, each join option must be disabled
            // and also have lost its tick; a box that was merely greyed with its tick left in
            // place breaks the second one.
            if (Box(number)->isEnabled() != F->CheckBox9->isChecked())
                return QStringLiteral("CheckBox%1 is enabled other than while CheckBox9 is ticked").arg(number);
            if (!F->CheckBox9->isChecked() && Box(number)->isChecked())
                return QStringLiteral("CheckBox%1 is ticked while CheckBox9 is not").arg(number);
        }
        // CheckBox14 governs the memo's enabled state, colour and text. As it is itself a join
        // option, unticking CheckBox9 has to reach the memo through it: clicks {9, 14, 9} must
        // leave the memo disabled, painted in the button colour and empty.
        const bool memoOn = F->CheckBox14->isChecked();
        if (F->Memo1->isEnabled() != memoOn || !MemoPainted(memoOn ? QPalette::Base : QPalette::Button))
            return "the memo's enabled state or colour does not follow CheckBox14";
        if (!memoOn && !F->Memo1->toPlainText().isEmpty())
            return "the memo holds text while CheckBox14 is unticked";
        // These four depend on no other box, so no sequence of clicks may disable them.
        for (int number : {2, 4, 8, 9})
            if (!Box(number)->isEnabled())
                return QStringLiteral("CheckBox%1 is disabled").arg(number);
        if (F->CheckBox6->isEnabled() || F->CheckBox6->isChecked())
            return "CheckBox6 is enabled or ticked";
        return {};
    }

    // A failed comparison returns from this helper alone: the test counts as failed, but the
    // caller carries on with its next statement.
    void VerifyStartState() const
    {
        QCOMPARE(Ticked(), QList<int>());
        QCOMPARE(BrokenRule(), QString());
        QCOMPARE(F->RxSpinEdit1->text(), QStringLiteral("0"));
        QCOMPARE(F->RxSpinEdit2->text(), QStringLiteral("0"));
    }

    // Lines typed one by one, each new one after Enter.
    void TypeStartStrings(const QString& text) const
    {
        // Key events go to the memo directly, but it takes the focus first as it would for a user.
        // An empty text splits into one empty line, so nothing is typed, and the call does no harm
        // while the memo is disabled.
        F->Memo1->setFocus();
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Return is pressed before every line except the first, so "ab\ncd" is typed as ab,
            // Return, cd and the memo ends without an extra empty line.
            if (i > 0)
                QTest::keyClick(F->Memo1, Qt::Key_Return);
            QTest::keyClicks(F->Memo1, lines[i]);
        }
    }

private slots:
    void init()
    {
        F = std::make_unique<TMainForm>();
        F->show();
        F->activateWindow();
        // Focus changes take effect in an active window. Without this wait the tests that look at
        // focus, such as tabKeyOrder() and memoKeys(), would depend on how quickly the window
        // system activates the window.
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
    }
    void cleanup() { F.reset(); }

    void controlsAtStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // Position and size relative to Panel2. For controls whose width follows the font the
        // width is a lower bound, and for the two count fields x is not compared at all.
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("CheckBox2") << "CheckBox2" << QStringLiteral("문장의 첫부분 공백          개 제거")
                                   << QRect(5, 5, 204, 17) << true;
        QTest::newRow("CheckBox4") << "CheckBox4" << QStringLiteral("탭을 공백          개로 변환")
                                   << QRect(5, 22, 172, 17) << true;
        QTest::newRow("CheckBox6") << "CheckBox6" << QStringLiteral("연속된 공백,탭을 공백1개로 변환")
                                   << QRect(5, 38, 204, 17) << false;
        QTest::newRow("CheckBox8") << "CheckBox8" << QStringLiteral("연속된 빈줄을 1개의 빈줄로 변환")
                                   << QRect(5, 54, 204, 17) << true;
        QTest::newRow("CheckBox9") << "CheckBox9" << QStringLiteral("줄 붙이기") << QRect(5, 70, 100, 17) << true;
        QTest::newRow("CheckBox10") << "CheckBox10" << QStringLiteral("공백 시작줄 줄 붙이기 제외")
                                    << QRect(5, 86, 172, 17) << false;
        QTest::newRow("CheckBox11") << "CheckBox11" << QStringLiteral("숫자 시작줄 줄 붙이기 제외")
                                    << QRect(5, 102, 171, 17) << false;
        QTest::newRow("CheckBox12") << "CheckBox12" << QStringLiteral("기호 시작줄 줄 붙이기 제외")
                                    << QRect(5, 118, 171, 17) << false;
        QTest::newRow("CheckBox13") << "CheckBox13" << QStringLiteral("줄 붙일때 줄 끝에 공백추가")
                                    << QRect(5, 134, 171, 17) << false;
        QTest::newRow("CheckBox14") << "CheckBox14" << QStringLiteral("시작 문자열 줄붙이기 제외")
                                    << QRect(5, 150, 172, 17) << false;
        // The count fields' left edges follow their captions (countFieldsLieInCaptions).
        QTest::newRow("RxSpinEdit1") << "RxSpinEdit1"
                                     << "0" << QRect(0, 4, 36, 18) << false;
        QTest::newRow("RxSpinEdit2") << "RxSpinEdit2"
                                     << "0" << QRect(0, 21, 36, 18) << false;
        QTest::newRow("Memo1") << "Memo1"
                               << "" << QRect(5, 168, 222, 50) << false;
    }
    void controlsAtStart()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        // Direct children only: geometry() is relative to the parent, so the expected places make
        // sense just for controls that sit immediately on Panel2.
        auto* control = F->Panel2->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        QVERIFY(control);
        QTEST(control->isEnabled(), "enabled");
        // A caption holding a count field, and the field, are wider where the font needs it.
        const bool followsFont = caption.contains(QStringLiteral("          ")) || qobject_cast<TSpinEdit*>(control);
        if (followsFont) {
            QCOMPARE(control->y(), place.y());
            QCOMPARE(control->height(), place.height());
            QVERIFY(control->width() >= place.width());
            // The memo covers columns 5 to 226 (5 + 222 - 1), so a control that grows with the
            // font may reach the memo's right edge but not pass it.
            QVERIFY(control->geometry().right() < 227);
        }
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            QCOMPARE(box->text(), caption);
            QVERIFY(!box->isChecked() && !box->isTristate());
            // The two captions with a gap keep their left edge while their width may grow; the
            // other boxes must match the expected rectangle exactly.
            if (followsFont)
                QCOMPARE(control->x(), place.x());
            else
                QCOMPARE(control->geometry(), place);
        } else if (auto* field = qobject_cast<TSpinEdit*>(control)) {
            QCOMPARE(field->text(), caption);
        } else {
            // Whatever is neither check box nor count field must be the memo, so a control of an
            // unexpected class fails at the check below. At start the memo is painted like a
            // button, because CheckBox14 is unticked.
            auto* memo = qobject_cast<QPlainTextEdit*>(control);
            QVERIFY(memo);
            QCOMPARE(memo->toPlainText(), caption);
            QVERIFY(MemoPainted(QPalette::Button));
            QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QCOMPARE(control->geometry(), place);
        }
    }

    void countFieldsLieInCaptions_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("field");
        QTest::newRow("leading spaces") << "CheckBox2"
                                        << "RxSpinEdit1";
        QTest::newRow("tab spaces") << "CheckBox4"
                                    << "RxSpinEdit2";
    }
    void countFieldsLieInCaptions()
    {
        QFETCH(QString, box);
        QFETCH(QString, field);
        auto* check = F->Panel2->findChild<QCheckBox*>(box);
        auto* count = F->Panel2->findChild<TSpinEdit*>(field);
        // Created after its box, so it lies above the caption.
        QVERIFY(F->Panel2->children().indexOf(count) > F->Panel2->children().indexOf(check));
        // QString::count() counts overlapping matches, so a result of 1 means a run of exactly ten
        // spaces; eleven would already give 2.
        QCOMPARE(check->text().count(QStringLiteral("          ")), 1);
        const QList<bool> ink = InkColumns(*check);
        // Ink columns are counted from the box's left edge, while x() is relative to the panel,
        // hence the subtraction. The field covers the columns from left up to, but not including,
        // right.
        const int left = count->x() - check->x();
        const int right = left + count->width();
        QVERIFY2(!AnyInk(ink, left, right), "the field hides part of the caption");
        // Besides not covering the caption, the field must fit its gap closely: ink has to appear
        // within 16 pixels on either side, or the caption would seem torn apart.
        QVERIFY2(AnyInk(ink, left - 16, left), "no caption just left of the field");
        QVERIFY2(AnyInk(ink, right, right + 16), "no caption just right of the field");
        // The last inked column is where the caption visibly ends. It has to lie inside the box's
        // width and still react to a click, which guards against a box too narrow for its text in
        // the current font.
        const int captionEnd = ink.lastIndexOf(true);
        QVERIFY(captionEnd < check->width());
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(captionEnd, check->height() / 2));
        QVERIFY2(check->isChecked(), "a click on the end of the caption does not tick the box");
    }

    void countFieldsAndMemoAreNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("RxSpinEdit1") << "RxSpinEdit1" << QStringLiteral("문장의 첫부분에서 제거할 공백 개수");
        QTest::newRow("RxSpinEdit2") << "RxSpinEdit2" << QStringLiteral("탭 하나를 바꿀 공백 개수");
        QTest::newRow("Memo1") << "Memo1" << QStringLiteral("줄 붙이기에서 제외할 시작 문자열");
        // The caption on screen has ten spaces before the last two words; its accessible name has
        // a single one.
        QTest::newRow("CheckBox2") << "CheckBox2" << QStringLiteral("문장의 첫부분 공백 개 제거");
        QTest::newRow("CheckBox9") << "CheckBox9" << QStringLiteral("줄 붙이기");
    }
    // A caption's run of spaces, which only makes room for its field, is not read out.
    void countFieldsAndMemoAreNamed()
    {
        QFETCH(QString, name);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(F->Panel2->findChild<QWidget*>(name));
        QVERIFY(face);
        QTEST(face->text(QAccessible::Name), "spoken");
    }

    void aClickAnywhereInTheBoxToggles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fromRight"); // pixels left of the right edge
        QTest::newRow("CheckBox9, right of its caption") << "CheckBox9" << 10;
        QTest::newRow("CheckBox9, last column") << "CheckBox9" << 1;
        QTest::newRow("CheckBox8, last column") << "CheckBox8" << 1;
        QTest::newRow("CheckBox4, right of its caption") << "CheckBox4" << 2;
        // This box is looked up in the whole form and not through Box(), which searches Panel2.
        QTest::newRow("CheckBox112, right of its caption") << "CheckBox112" << 3;
    }
    void aClickAnywhereInTheBoxToggles()
    {
        QFETCH(QString, name);
        QFETCH(int, fromRight);
        auto* box = F->findChild<QCheckBox*>(name);
        // The first click must tick the box and the second untick it. With fromRight 1 the click
        // falls on column width - 1, the last one that belongs to the box.
        for (bool ticked : {true, false}) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - fromRight, box->height() / 2));
            QCOMPARE(box->isChecked(), ticked);
        }
        // The third click leaves the box ticked. The fourth lands at x = width + 1, outside the
        // box, so had it toggled anything the tick would be gone.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - fromRight, box->height() / 2));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() + 1, box->height() / 2));
        QVERIFY2(box->isChecked(), "a click beside the box toggles it");
    }

    // Disabled captions and count fields stand out from the panel by at least 3:1 and are
    // still plainly greyer than enabled ones: by the palette and as drawn.
    void disabledTextStaysReadable()
    {
        const QColor panel = F->Panel2->palette().color(QPalette::Window);
        const QPalette boxes = F->CheckBox10->palette();
        // The contrast of enabled text is the yardstick: a disabled text may reach at most half of
        // it. With an enabled ratio of 18, for instance, disabled texts would have to lie between
        // 3 and 9.
        const double enabled = ContrastRatio(boxes.color(QPalette::Active, QPalette::WindowText), panel);
        const QPalette field = F->RxSpinEdit1->palette();
        // Three pairs are measured: the disabled caption on the panel, and the disabled field text
        // both on the field's own background and on the panel.
        for (const auto& [colour, background] :
            {std::pair(boxes.color(QPalette::Disabled, QPalette::WindowText), panel),
                std::pair(
                    field.color(QPalette::Disabled, QPalette::Text), field.color(QPalette::Disabled, QPalette::Base)),
                std::pair(field.color(QPalette::Disabled, QPalette::Text), panel)}) {
            QVERIFY2(ContrastRatio(colour, background) >= 3, qPrintable(colour.name() + " on " + background.name()));
            QVERIFY2(ContrastRatio(colour, background) <= enabled / 2, "not greyed");
        }

        // Order matters: CheckBox10 is grabbed while still disabled, then ticking CheckBox9
        // enables it and it is grabbed again. The same caption is thus compared in both states.
        const QImage disabledCaption = F->CheckBox10->grab().toImage();
        F->CheckBox9->setChecked(true);
        const QImage enabledCaption = F->CheckBox10->grab().toImage();
        // Starts 20 pixels in to leave out the indicator, whose frame could otherwise supply the
        // strongest contrast in place of the caption.
        const QRect caption(20, 0, F->CheckBox10->width() - 20, F->CheckBox10->height());
        const double drawnDisabled = StrongestContrast(disabledCaption, caption, panel);
        QVERIFY2(drawnDisabled >= 3, qPrintable(QString::number(drawnDisabled)));
        QVERIFY2(drawnDisabled <= StrongestContrast(enabledCaption, caption, panel) / 2, "not greyed as drawn");

        // The "0" inside the frame, left of the step button.
        const QImage count = F->RxSpinEdit1->grab().toImage();
        // Four pixels are cut off on every side, so neither the frame nor the step button counts
        // as text; the width is the button's x minus 4 on the left and 4 on the right. The top
        // left pixel of what remains is taken as the field's background.
        const QRect text(4, 4, F->RxSpinEdit1->Button()->x() - 8, F->RxSpinEdit1->height() - 8);
        const QColor fieldBackground = count.pixelColor(text.topLeft());
        QVERIFY2(StrongestContrast(count, text, fieldBackground) >= 3,
            qPrintable(QString::number(StrongestContrast(count, text, fieldBackground))));
    }

    void tabKeyOrder()
    {
        Click({2, 4, 9, 14}); // every control that can be enabled is enabled
        F->CheckBox9->setFocus(Qt::TabFocusReason);
        QStringList order{F->focusWidget()->objectName()};
        // The starting control and eleven Tab presses give twelve names, which is the whole
        // expected list. Each press goes to whichever widget has the focus at that moment, so one
        // wrong step shifts the rest.
        for (int i = 0; i < 11; ++i) {
            QTest::keyClick(F->focusWidget(), Qt::Key_Tab);
            order << F->focusWidget()->objectName();
        }
        // CheckBox6 is passed over: it is always disabled.
        QCOMPARE(order,
            QStringList({"CheckBox9", "CheckBox8", "CheckBox10", "CheckBox11", "CheckBox12", "CheckBox13", "CheckBox2",
                "CheckBox14", "CheckBox4", "RxSpinEdit2", "RxSpinEdit1", "Memo1"}));
    }

    // Each row of what the user sees after a click.
    void userSees_data()
    {
        // Clicked in list order from the start state, so 9 has to stand before the join options it
        // enables.
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QString>("typed"); // into the memo, where it is enabled after "before"
        QTest::addColumn<int>("click");
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<bool>("memoKept");
        using L = QList<int>;
        QTest::newRow("tick 2") << L{} << "" << 2 << L{2} << false;
        QTest::newRow("untick 2") << L{2} << "" << 2 << L{} << false;
        QTest::newRow("tick 4") << L{} << "" << 4 << L{4} << false;
        QTest::newRow("untick 4") << L{4} << "" << 4 << L{} << false;
        QTest::newRow("tick 8") << L{} << "" << 8 << L{8} << false;
        QTest::newRow("untick 8") << L{8} << "" << 8 << L{} << false;
        // These four options must leave CheckBox14 and the memo alone. Each is ticked and unticked
        // with "ab" in the memo, and the text has to survive both.
        for (int number : {10, 11, 12, 13}) {
            const QByteArray n = QByteArray::number(number);
            QTest::newRow("tick " + n) << L{9, 14} << "ab" << number << L{9, number, 14} << true;
            QTest::newRow("untick " + n) << L{9, number, 14} << "ab" << number << L{9, 14} << true;
        }
        // Ticking CheckBox9 enables the join options but ticks none of them, and CheckBox2 keeps
        // its tick.
        QTest::newRow("tick 9") << L{2} << "" << 9 << L{2, 9} << false;
        QTest::newRow("untick 9") << L{9, 10, 11, 12, 13} << "" << 9 << L{} << false;
        // One click must take away the ticks of 13 and 14 and both lines of the memo.
        QTest::newRow("untick 9 with start strings") << L{9, 13, 14} << "ab\ncd" << 9 << L{} << false;
        QTest::newRow("tick 14") << L{9} << "" << 14 << L{9, 14} << false;
        QTest::newRow("untick 14") << L{9, 14} << "ab\ncd" << 14 << L{9} << false;
        QTest::newRow("click disabled 10") << L{} << "" << 10 << L{} << false;
        QTest::newRow("click disabled 6") << L{9} << "" << 6 << L{9} << false;
    }
    void userSees()
    {
        QFETCH(QList<int>, before);
        QFETCH(QString, typed);
        QFETCH(int, click);
        QFETCH(bool, memoKept);
        // Set while both fields are still disabled. The values differ from each other and from the
        // initial 0, so a count that is reset or swapped by a click shows up.
        F->RxSpinEdit1->setText("7");
        F->RxSpinEdit2->setText("9");
        Click(before);
        if (F->Memo1->isEnabled())
            TypeStartStrings(typed);
        Click(click);
        QTEST(Ticked(), "ticked");
        QCOMPARE(BrokenRule(), QString());
        QCOMPARE(F->Memo1->toPlainText(), memoKept ? typed : QString());
        QCOMPARE(F->RxSpinEdit1->text(), QStringLiteral("7")); // counts stay through every click
        QCOMPARE(F->RxSpinEdit2->text(), QStringLiteral("9"));
    }

    void ticking9AgainShowsAnEmptyMemo()
    {
        Click({9, 14});
        TypeStartStrings("ab\ncd");
        // The first click on 9 unticks it, along with 14, and empties the memo; the second ticks 9
        // alone; the last ticks 14 again. The old start strings must not come back with it.
        Click({9, 9, 14});
        QCOMPARE(Ticked(), QList<int>({9, 14}));
        QCOMPARE(F->Memo1->toPlainText(), QString());
        QVERIFY(F->Memo1->isEnabled());
    }

    void rulesHoldAfterClickSequences_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        using L = QList<int>;
        // Ticks everything, clears it all through 9, ticks 9 again, turns 14 on and off and
        // finally unticks 9, so the sequence ends with no box ticked.
        QTest::newRow("join options on and off") << L{9, 10, 11, 12, 13, 14, 9, 9, 14, 14, 9};
        QTest::newRow("counts and join") << L{2, 9, 4, 14, 2, 9, 4, 9, 14, 13};
        std::mt19937 random(20240611); // fixed seed: the same sequence every run
        // Both bounds are inclusive, hence size() - 1. CheckBox6 is among the choices, so clicks
        // on a disabled box occur too. The generator's numbers are fixed by the standard but the
        // distribution's mapping is not, so another standard library may yield a different
        // sequence.
        std::uniform_int_distribution<int> pick(0, AllBoxes.size() - 1);
        L clicks;
        for (int i = 0; i < 300; ++i)
            clicks << AllBoxes[pick(random)];
        QTest::newRow("300 random clicks") << clicks;
    }
    void rulesHoldAfterClickSequences()
    {
        QFETCH(QList<int>, clicks);
        for (int i = 0; i < clicks.size(); ++i) {
            Click(clicks[i]);
            // Typing after every third click, when the memo is enabled, gives later clicks some
            // text to clear; with a memo that stayed empty the rule about leftover text could
            // never fail.
            if (F->Memo1->isEnabled() && i % 3 == 0)
                TypeStartStrings("x");
            QVERIFY2(BrokenRule().isEmpty(), qPrintable(QStringLiteral("after click %1: %2").arg(i).arg(BrokenRule())));
        }
    }

    void resetOptions_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("memoUnticks"); // times CheckBox14 changes state in ResetOptions
        // ResetOptions has to untick CheckBox14 exactly once here. A count above 1 would mean that
        // the box flickered on the way; from the empty state it must not change at all.
        QTest::newRow("from the full state") << QList<int>{2, 4, 8, 9, 10, 11, 12, 13, 14} << "ab\ncd" << 1;
        QTest::newRow("from the empty state") << QList<int>{} << "" << 0;
    }
    void resetOptions()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, typed);
        Click(clicks);
        TypeStartStrings(typed);
        F->RxSpinEdit1->setText("4");
        F->RxSpinEdit2->setText("150");
        // Attached after the clicks, so that it counts just the changes made by ResetOptions
        // itself.
        QSignalSpy memoBox(F->CheckBox14, &QCheckBox::toggled);
        F->ResetOptions();
        VerifyStartState();
        QTEST(int(memoBox.count()), "memoUnticks");
    }

    void readOptions_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("count1");
        QTest::addColumn<QString>("count2");
        QTest::addColumn<QList<int>>("flags"); // boxes read as ticked, in field order
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("tab");
        using L = QList<int>;
        QTest::newRow("start state") << L{} << "0"
                                     << "0" << L{} << 0 << 0;
        QTest::newRow("every option") << L{2, 4, 8, 9, 10, 11, 12, 13, 14} << "3"
                                      << "8" << L{2, 4, 8, 9, 10, 11, 12, 13, 14} << 3 << 8;
        // Clicking 2 twice leaves it unticked and its field disabled, yet the count 4 is still
        // read. The flag and the count are independent.
        QTest::newRow("count kept in unticked box") << L{2, 2} << "4"
                                                    << "0" << L{} << 4 << 0;
        // Counts are limited to the range 0 to 100 on reading: 150 becomes 100 and -3 becomes 0,
        // while the fields go on showing what was entered.
        QTest::newRow("count above and below") << L{2, 4} << "150"
                                               << "-3" << L{2, 4} << 100 << 0;
        // Text that is no number, be it empty or a lone sign, reads as 0.
        QTest::newRow("no number") << L{2, 4} << ""
                                   << "+" << L{2, 4} << 0 << 0;
        QTest::newRow("join alone") << L{9, 12} << "0"
                                    << "0" << L{9, 12} << 0 << 0;
    }
    void readOptions()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, count1);
        QFETCH(QString, count2);
        QFETCH(QList<int>, flags);
        Click(clicks);
        F->RxSpinEdit1->setText(count1);
        F->RxSpinEdit2->setText(count2);
        const kelvo::TConvertOptions options = F->ReadOptions();
        // This list and fieldBoxes below are matched by index and must keep the same order: index
        // 7 pairs JoinAddSpace with CheckBox13. CheckBox6 has no entry in either.
        const QList<bool> read{options.RemoveLeadingSpaces, options.ExpandTabs, options.CollapseBlankLines,
            options.JoinLines, options.JoinSkipSpaceStart, options.JoinSkipDigitStart, options.JoinSkipSymbolStart,
            options.JoinAddSpace, options.JoinSkipPrefixes};
        const QList<int> fieldBoxes{2, 4, 8, 9, 10, 11, 12, 13, 14};
        for (int i = 0; i < fieldBoxes.size(); ++i)
            QVERIFY2(read[i] == flags.contains(fieldBoxes[i]), qPrintable(QString::number(fieldBoxes[i])));
        QTEST(int(options.LeadingSpaceCount), "leading");
        QTEST(int(options.TabSpaceCount), "tab");
        QCOMPARE(F->RxSpinEdit1->text(), count1); // reading changes nothing
        QCOMPARE(F->RxSpinEdit2->text(), count2);
    }

    void startStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("strings");
        QTest::newRow("empty memo") << "" << QStringList();
        QTest::newRow("two lines") << "ab\ncd" << QStringList({"ab", "cd"});
        QTest::newRow("empty line between") << "ab\n\ncd" << QStringList({"ab", "", "cd"});
        // A final empty row is dropped, but one only: "ab\n" gives ab, and "ab\n\n" gives ab and
        // an empty string. By the same rule an empty memo gives no string and a lone line break
        // gives one empty string.
        QTest::newRow("last empty line dropped") << "ab\n" << QStringList({"ab"});
        QTest::newRow("only the last empty line dropped") << "ab\n\n" << QStringList({"ab", ""});
        QTest::newRow("lone empty line") << "\n" << QStringList({""});
        QTest::newRow("line separator breaks the row") << QStringLiteral("ab\u2028cd") << QStringList({"ab", "cd"});
        QTest::newRow("spaces kept") << " a b " << QStringList({" a b "});
    }
    void startStrings()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, strings);
        Click({9, 14});
        F->Memo1->setPlainText(text);
        std::vector<kelvo::TByteString> expected;
        // toStdString() yields UTF-8. All the texts here are plain ASCII, so the bytes are the
        // same in CP949 and the expectation does not depend on the source encoding.
        for (const QString& s : strings)
            expected.push_back(s.toStdString());
        QVERIFY(F->ReadOptions().SkipPrefixes == expected);
    }

    void wrappedLineGivesOneStartStringPerRow()
    {
        Click({9, 14});
        const QString line = QStringLiteral("가나다라마바사아자차카타파하 abcdefghijklmnopqrstuvwxyz0123456789");
        F->Memo1->setPlainText(line + "\nend");
        const std::vector<kelvo::TByteString> strings = F->ReadOptions().SkipPrefixes;
        // At least two rows from the long line plus "end"; with fewer the line was not wrapped and
        // the test would prove nothing.
        QVERIFY2(strings.size() >= 3, "the long line does not wrap");
        QCOMPARE(strings.back(), kelvo::TByteString("end"));
        QByteArray joined;
        const int rowWidth = F->Memo1->viewport()->width();
        for (std::size_t i = 0; i + 1 < strings.size(); ++i) {
            const QByteArray piece = QByteArray::fromStdString(strings[i]);
            QVERIFY(!piece.isEmpty());
            // Trimmed before measuring, because the space at which a row breaks may hang over the
            // right edge. The bytes are decoded first, since the width is that of the characters.
            QVERIFY(F->Memo1->fontMetrics().horizontalAdvance(
                        kelvo::window::DecodeText(piece, TTextEncoding::Cp949).trimmed())
                <= rowWidth);
            joined += piece;
        }
        // Put together, the rows must give back the line byte for byte, so no character, the space
        // at a break included, is lost or doubled.
        QCOMPARE(joined, kelvo::window::EncodeText(line, TTextEncoding::Cp949));
    }

    void startStringsInTheSourceEncoding_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        const int cp949 = int(TTextEncoding::Cp949);
        const int utf8 = int(TTextEncoding::Utf8);
        QTest::newRow("Korean in CP949") << cp949 << QStringLiteral("가나") << QByteArray("\xB0\xA1\xB3\xAA");
        QTest::newRow("Korean in UTF-8") << utf8 << QStringLiteral("가나") << QByteArray("\xEA\xB0\x80\xEB\x82\x98");
        // One character without a CP949 form empties the whole string; it is not cut down to "a".
        // The empty string still takes its place in the list, so one entry is expected.
        QTest::newRow("not in CP949 never matches") << cp949 << QStringLiteral("a\U0001F600") << QByteArray();
        QTest::newRow("the same in UTF-8") << utf8 << QStringLiteral("a\U0001F600") << QByteArray("a\xF0\x9F\x98\x80");
    }
    void startStringsInTheSourceEncoding()
    {
        QFETCH(int, encoding);
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        // The encoding of the start strings comes from the loaded document, so the document is set
        // before ReadOptions() is called. The same two syllables then give four bytes in CP949 and
        // six in UTF-8.
        F->RxRichEdit1->SetText("x", TTextFormat{TTextEncoding(encoding), false});
        Click({9, 14});
        F->Memo1->setPlainText(typed);
        QCOMPARE(F->ReadOptions().SkipPrefixes, std::vector<kelvo::TByteString>{bytes.toStdString()});
    }

    void memoKeys()
    {
        Click({9, 14});
        TypeStartStrings("ab");
        QTest::keyClick(F->Memo1, Qt::Key_Return);
        QTest::keyClicks(F->Memo1, "cd");
        QCOMPARE(F->Memo1->toPlainText(), QStringLiteral("ab\ncd"));
        // Return breaks the line inside the memo, but Tab has to move the focus on and leave no
        // tab character in the text.
        QTest::keyClick(F->Memo1, Qt::Key_Tab);
        QVERIFY(!F->Memo1->hasFocus());
        QCOMPARE(F->Memo1->toPlainText(), QStringLiteral("ab\ncd"));
    }
};

QTEST_MAIN(TestOptionPanel)
#include "test_option_panel.moc"
