// The main window: its components at start, its growth, its tab order, which trigger runs
// which command, disabled commands, the word-wrap toggle and ending the program.

#include "dialogs/ErrorReport.h"
#include "dialogs/formAbout.h"
#include "formMain.h"
#include "view/DocumentView.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The title the form must carry at start and again after the New command; triggersRunTheirCommands
// sets another title first, so that the reset can be told from a command that did nothing.
const QString StartCaption = QStringLiteral("Kelvo v^^u");

// The visible result by which triggersRunTheirCommands recognises a command. The menu item, key
// and tool button of one command share one value, so all three are held to the same check.
enum class TEffect { CaptionReset, OpenDialog, ConvertedPage, SaveDialog, AboutBox, Exit };

// True only if at least one pixel is fully transparent and at least one fully opaque.
// Half-transparent pixels, say alpha 128, count for neither side, and an empty image gives false.
bool HasTransparentAndOpaquePixels(const QImage& image)
{
    bool transparent = false, opaque = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = image.pixelColor(x, y).alpha();
            transparent |= alpha == 0;
            opaque |= alpha == 255;
        }
    return transparent && opaque;
}

QString AccessibleName(QObject* object)
{
    // An object without an accessible interface gives an empty name, which the callers treat the
    // same as a missing one.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

// A view names itself and its parts; their names are the view's own tests' concern.
bool InsideAView(QWidget* widget)
{
    // The walk starts at the widget itself, so a view counts as inside a view; it ends with false
    // once the topmost parent is passed.
    for (; widget; widget = widget->parentWidget())
        if (qobject_cast<TDocumentView*>(widget))
            return true;
    return false;
}

// The box around the pixels that differ between two grabs of the same size.
QRect DifferingPixels(const QImage& a, const QImage& b)
{
    // Starts as a null rectangle, and uniting with null yields the other operand, so equal grabs
    // give width 0. Differences at (2, 3) and (5, 4) give a box at (2, 3) of 4 × 2.
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The strongest colour in a grab: 0 for greys only.
int MostSaturated(const QImage& image)
{
    // HSV saturation runs from 0 to 255, and pure red gives 255. The callers leave a wide gap
    // between their limits, below 40 for grey and above 100 for colour, so slight tints from
    // styling or smoothing do not matter.
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, image.pixelColor(x, y).hsvSaturation());
    return most;
}

// The form must have a child with this object name, because the result of the lookup is
// dereferenced at once.
QWidget& ClientArea(TMainForm& form)
{
    return *form.findChild<QWidget*>("ClientArea");
}

// The class name of the modal window that trigger opens (closed again at once), if any.
QString ModalOpenedBy(const std::function<void()>& trigger)
{
    QString opened;
    // Queued before the trigger runs, because a modal dialog keeps trigger() from returning: the
    // dialog's own event loop delivers this call while the dialog is the active modal window.
    QTimer::singleShot(0, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            // Closing ends the dialog's loop, which lets trigger() return.
            modal->close();
        }
    });
    trigger();
    // If no dialog opened, the queued call is still waiting. It has to run here, while the string
    // it refers to exists; it then finds no modal window and the result stays empty.
    QCoreApplication::processEvents();
    return opened;
}

// Whether trigger ends the program's event loop with exit code 0. The loop is the
// application's own, since ending it leaves any other loop unusable.
bool EndsTheProgram(const std::function<void()>& trigger)
{
    QObject scope; // cancels the fallback below once the loop has ended
    // The trigger must run inside the event loop, since a request to end a loop that has not
    // started yet has no effect on it.
    QTimer::singleShot(0, &scope, [&] {
        trigger();
        // Queued once the trigger has returned, so its own request to end comes first and exec()
        // gives 0. A trigger that does not end the program leaves this fallback to stop the loop
        // with 1, which makes the result false instead of hanging the test.
        QTimer::singleShot(0, &scope, [] { QCoreApplication::exit(1); });
    });
    return QApplication::exec() == 0;
}

} // namespace

// Qt Test runs the private slots as tests, once for each row of the matching _data slot, with init
// and cleanup around every run. Each run therefore gets a form of its own, and what one row
// changes cannot reach the next.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TMainForm> form;
    // Texts sent to the report sink during the current run; cleanup fails the run if there are
    // any, so no test needs to check for unexpected reports itself.
    QStringList reports;

    // "menu:N2", "key:Ctrl+N" or "button:ToolButton4".
    std::function<void()> Trigger(const QString& trigger)
    {
        // Everything after the first colon: "key:Ctrl+N" gives "Ctrl+N". The returned functions
        // hold their own copy, because they may run later from a timer, and they look up the item
        // or button only when they run.
        const QString what = trigger.section(':', 1);
        if (trigger.startsWith("menu:"))
            return [this, what] { form->findChild<QAction*>(what)->trigger(); };
        if (trigger.startsWith("key:"))
            return [this, what] {
                // The first combination of the sequence, so "Ctrl+N" becomes the N key with the
                // Control modifier. It is sent to the form, which must be the active window for
                // its shortcuts to match.
                const QKeyCombination key = QKeySequence(what)[0];
                QTest::keyClick(form.get(), key.key(), key.keyboardModifiers());
            };
        // Any prefix other than the two above ends up here. It is a real mouse click, so a
        // disabled button does not react to it.
        return [this, what] { QTest::mouseClick(form->findChild<QToolButton*>(what), Qt::LeftButton); };
    }

    // Convert and Save are disabled at start, each as a tool button and as a menu item. Both
    // halves are enabled here, so that every trigger of the two commands can be tried without
    // opening a document.
    void EnableConvertAndSave()
    {
        form->ToolButton3->setEnabled(true);
        form->ToolButton2->setEnabled(true);
        form->C1->setEnabled(true);
        form->N9->setEnabled(true);
    }

private slots:
    void init()
    {
        reports.clear();
        // Set before the form is made, so that a report during its construction is caught too.
        SetReportSink([this](const QString& text) { reports << text; });
        form = std::make_unique<TMainForm>();
        form->show();
        form->activateWindow();
        // Shortcuts and keyboard focus work only in an active window, and activation is
        // asynchronous on many platforms, so the tests must not start before it has happened.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup()
    {
        // The form goes first, while the sink is still in place, so reports from its destruction
        // count as well. The sink refers to this object and is taken away next. The check comes
        // last because a failing QVERIFY2 returns at once and would skip anything after it.
        form.reset();
        SetReportSink(nullptr);
        QVERIFY2(reports.isEmpty(), qPrintable(reports.join('\n')));
    }

    // Places are relative to the parent. The bands leave no gap: the tool bar ends at 29, the
    // pages at 29 + 212 = 241, Panel2 at 241 + 224 = 465 and the status bar at 465 + 19 = 484, the
    // height of the client area. CheckBox112 lies over the top of PageControl1.
    void componentsAtStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("place");
        QTest::newRow("ToolBar1") << "ToolBar1"
                                  << "QToolBar"
                                  << "ClientArea" << QRect(0, 0, 232, 29);
        QTest::newRow("StatusBar1") << "StatusBar1"
                                    << "QStatusBar"
                                    << "ClientArea" << QRect(0, 465, 232, 19);
        QTest::newRow("Panel2") << "Panel2"
                                << "QFrame"
                                << "ClientArea" << QRect(0, 241, 232, 224);
        QTest::newRow("PageControl1") << "PageControl1"
                                      << "QTabWidget"
                                      << "ClientArea" << QRect(0, 29, 232, 212);
        QTest::newRow("CheckBox112") << "CheckBox112"
                                     << "QCheckBox"
                                     << "ClientArea" << QRect(111, 31, 86, 17);
        // The buttons are 23 wide and touch each other: 0, 23, 46, 69. The 8 wide ToolButton5 at
        // 92 then moves the last two to 100 and 123.
        QTest::newRow("ToolButton4") << "ToolButton4"
                                     << "QToolButton"
                                     << "ToolBar1" << QRect(0, 2, 23, 23);
        QTest::newRow("ToolButton1") << "ToolButton1"
                                     << "QToolButton"
                                     << "ToolBar1" << QRect(23, 2, 23, 23);
        QTest::newRow("ToolButton3") << "ToolButton3"
                                     << "QToolButton"
                                     << "ToolBar1" << QRect(46, 2, 23, 23);
        QTest::newRow("ToolButton2") << "ToolButton2"
                                     << "QToolButton"
                                     << "ToolBar1" << QRect(69, 2, 23, 23);
        // This one is a frame between two groups of buttons, not a button, and the tests of button
        // pictures, hints and names leave it out.
        QTest::newRow("ToolButton5") << "ToolButton5"
                                     << "QFrame"
                                     << "ToolBar1" << QRect(92, 2, 8, 23);
        QTest::newRow("ToolButton6") << "ToolButton6"
                                     << "QToolButton"
                                     << "ToolBar1" << QRect(100, 2, 23, 23);
        QTest::newRow("ToolButton7") << "ToolButton7"
                                     << "QToolButton"
                                     << "ToolBar1" << QRect(123, 2, 23, 23);
    }

    void componentsAtStart()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, parent);
        QFETCH(QRect, place);
        auto* component = form->findChild<QWidget*>(name);
        QVERIFY(component);
        // Accepts the named class or any class derived from it, so a component may be a subclass
        // of the Qt type.
        QVERIFY(component->inherits(qPrintable(kind)));
        QCOMPARE(component->parentWidget()->objectName(), parent);
        QCOMPARE(component->geometry(), place);
    }

    void clientAreaLiesBelowTheMenuBar()
    {
        QCOMPARE(form->menuBar(), form->MainMenu1);
        QCOMPARE(ClientArea(*form).size(), QSize(232, 484));
        // QRect::bottom() is the last row inside the rectangle, hence the 1: a menu bar of height
        // 22 at the top ends at row 21 and the client area starts at 22.
        QCOMPARE(ClientArea(*form).y(), form->MainMenu1->geometry().bottom() + 1);
        // The starting size is also the smallest one; onlyThePagesGrowWithTheWindow relies on this
        // when it shrinks the window.
        QCOMPARE(form->minimumSize(), form->size());
        QCOMPARE(form->pos(), QPoint(417, 183));
    }

    // The order of children is also the stacking order of sibling widgets, later ones on top.
    // CheckBox112 must come after PageControl1, which it overlaps, or it would be covered and out
    // of reach of the mouse.
    void componentsAreStackedInCreationOrder()
    {
        QStringList order;
        for (QObject* child : ClientArea(*form).children())
            if (child->isWidgetType())
                order << child->objectName();
        QCOMPARE(order, (QStringList{"ToolBar1", "StatusBar1", "Panel2", "PageControl1", "CheckBox112"}));
    }

    void viewsFillTheirPages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("view");
        QTest::newRow("source") << 0 << "TabSheet1"
                                << "원본"
                                << "RxRichEdit1";
        QTest::newRow("converted") << 1 << "TabSheet2"
                                   << "변환"
                                   << "RxRichEdit2";
    }

    void viewsFillTheirPages()
    {
        QFETCH(int, page);
        QFETCH(QString, sheet);
        QFETCH(QString, caption);
        QFETCH(QString, view);
        // The page is shown before its geometry is read, since a page that is not current may not
        // have been laid out yet.
        form->PageControl1->setCurrentIndex(page);
        QWidget* pageWidget = form->PageControl1->widget(page);
        QCOMPARE(pageWidget->objectName(), sheet);
        QCOMPARE(form->PageControl1->tabText(page), caption);
        auto* documentView = pageWidget->findChild<TDocumentView*>(view);
        QVERIFY(documentView);
        QCOMPARE(documentView->parentWidget(), pageWidget);
        QCOMPARE(documentView->geometry(), pageWidget->rect());
    }

    void windowAtStart()
    {
        QCOMPARE(form->windowTitle(), StartCaption);
        QVERIFY(form->windowIcon().availableSizes().contains(QSize(32, 32)));
        QCOMPARE(form->windowState(), Qt::WindowNoState);
        QCOMPARE(form->font().pixelSize(), 12);
        // One installed face, 굴림 where it is installed, named alone, so that the toolkit
        // never sorts fallback faces for the captions; a Korean-capable one.
        const QStringList families = form->font().families();
        QCOMPARE(families.size(), 1);
        QVERIFY(QFontDatabase::hasFamily(families.front()));
        if (QFontDatabase::hasFamily("굴림"))
            QCOMPARE(families.front(), QString("굴림"));
        // QFontInfo tells which font is really used, which may differ from the family asked for.
        QVERIFY(QFontDatabase::writingSystems(QFontInfo(form->font()).family()).contains(QFontDatabase::Korean));
        QCOMPARE(form->PageControl1->currentIndex(), 0);
        QCOMPARE(form->PageControl1->tabPosition(), QTabWidget::North);
        QVERIFY(form->DocumentPath().isEmpty());
        QVERIFY(form->RxRichEdit1->Text().isEmpty());
        QVERIFY(form->RxRichEdit2->Text().isEmpty());
        QCOMPARE(form->CheckBox112->text(), QString("워드랩 모드"));
        QVERIFY(!form->CheckBox112->isChecked());
        QVERIFY(!form->RxRichEdit1->WordWrap());
        QVERIFY(!form->RxRichEdit2->WordWrap());
        QVERIFY(form->StatusBar1->currentMessage().isEmpty());
        QVERIFY(form->StatusBar1->isSizeGripEnabled());
        QCOMPARE(form->Panel2->frameShape(), QFrame::NoFrame);
    }

    void toolButtonsAtStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("New") << "ToolButton4"
                             << "새 작업" << true;
        QTest::newRow("Open") << "ToolButton1"
                              << "열기" << true;
        QTest::newRow("Convert") << "ToolButton3"
                                 << "변환" << false;
        QTest::newRow("Save") << "ToolButton2"
                              << "저장" << false;
        QTest::newRow("About") << "ToolButton6"
                               << "" << true;
        QTest::newRow("Exit") << "ToolButton7"
                              << "" << true;
    }

    void toolButtonsAtStart()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        QFETCH(bool, enabled);
        auto* button = form->findChild<QToolButton*>(name);
        QCOMPARE(button->toolTip(), hint);
        // Convert and Save are the two that start disabled; disabledCommandsDoNothing checks that
        // they then have no effect.
        QCOMPARE(button->isEnabled(), enabled);
        QCOMPARE(button->iconSize(), QSize(16, 16));
        const QImage image = button->icon().pixmap(16, 16).toImage();
        QCOMPARE(image.size(), QSize(16, 16));
        QVERIFY2(HasTransparentAndOpaquePixels(image), "a picture with transparency");
        QVERIFY(button->text().isEmpty());
        QVERIFY(!button->autoRaise());
        // Without a focus policy, a click on a button leaves the keyboard focus where it was, for
        // example in a view.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }

    void toolButtonNames_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("command");
        QTest::newRow("New") << "ToolButton4"
                             << "새 작업";
        QTest::newRow("Open") << "ToolButton1"
                              << "열기";
        QTest::newRow("Convert") << "ToolButton3"
                                 << "변환";
        QTest::newRow("Save") << "ToolButton2"
                              << "저장";
        QTest::newRow("About") << "ToolButton6"
                               << "도움말";
        QTest::newRow("Exit") << "ToolButton7"
                              << "종료";
    }

    // Assistive technology reads each button by its command, while the tool tips stay as
    // they are (none for About and Exit).
    void toolButtonNames()
    {
        QFETCH(QString, button);
        QFETCH(QString, command);
        QCOMPARE(AccessibleName(form->findChild<QToolButton*>(button)), command);
    }

    // Every control a user can reach or press, and every part of the window around them.
    void everyControlHasAName()
    {
        // Collects every nameless widget before failing, so that one run lists them all.
        QStringList unnamed;
        for (QWidget* widget : form->findChildren<QWidget*>()) {
            // The tool buttons take no focus, so the focus policy alone would miss them; hence the
            // second condition.
            const bool control = widget->focusPolicy() != Qt::NoFocus || widget->inherits("QAbstractButton");
            const bool part = widget->parentWidget() == &ClientArea(*form);
            // isVisibleTo skips widgets that are hidden inside the form, such as those on the page
            // not shown. A name made of spaces counts as no name.
            if ((control || part) && !InsideAView(widget) && widget->isVisibleTo(form.get())
                && AccessibleName(widget).trimmed().isEmpty())
                unnamed << widget->objectName() + " (" + widget->metaObject()->className() + ")";
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    }

    // A tool bar gives its buttons its own image size; the pictures are drawn at 16 × 16,
    // also on a screen of twice the density.
    void toolImagesAreDrawnAt16()
    {
        QCOMPARE(form->ToolBar1->iconSize(), QSize(16, 16));
        for (const char* name :
            {"ToolButton4", "ToolButton1", "ToolButton3", "ToolButton2", "ToolButton6", "ToolButton7"}) {
            auto* button = form->findChild<QToolButton*>(name);
            // The button is grabbed with its icon and again without it; the pixels that differ are
            // those the picture covers, whatever the style draws around them.
            const QImage withImage = button->grab().toImage();
            const QIcon image = button->icon();
            button->setIcon(QIcon());
            const QRect drawn = DifferingPixels(withImage, button->grab().toImage());
            button->setIcon(image);
            // The lower limit catches a picture that is missing, which gives width 0, or drawn too
            // small; the upper limit catches one scaled up by the style.
            QVERIFY2(drawn.width() <= 16 && drawn.height() <= 16 && drawn.width() >= 12,
                qPrintable(QStringLiteral("%1: %2 × %3").arg(name).arg(drawn.width()).arg(drawn.height())));

            // 16 × 16 at a ratio of 2 must come back as 32 × 32 real pixels, not as a 16 × 16
            // picture to be stretched on screen.
            const QPixmap dense = image.pixmap(QSize(16, 16), 2.0);
            QCOMPARE(dense.size(), QSize(32, 32));
            QCOMPARE(dense.devicePixelRatio(), 2.0);
            const QImage enlarged = image.pixmap(QSize(16, 16), 1.0).toImage().scaled(32, 32);
            // Images of different formats never compare equal, so the formats are matched first;
            // otherwise this check would pass even for a merely enlarged picture.
            QVERIFY2(dense.toImage().convertToFormat(enlarged.format()) != enlarged,
                "drawn at the double size, not enlarged from the single one");
        }
    }

    // A disabled button shows its image greyed, in both densities (the Save image is red and
    // blue); enabled it is in colour again.
    void disabledToolImageIsGrey_data()
    {
        QTest::addColumn<qreal>("density");
        QTest::newRow("single density") << 1.0;
        QTest::newRow("double density") << 2.0;
    }

    void disabledToolImageIsGrey()
    {
        QFETCH(qreal, density);
        QToolButton& button = *form->ToolButton2;
        QVERIFY(!button.isEnabled());
        const QPixmap disabled = button.icon().pixmap(QSize(16, 16), density, QIcon::Disabled);
        // 16 × 16 at single density and 32 × 32 at double.
        QCOMPARE(disabled.size(), QSize(16, 16) * density);
        QVERIFY(MostSaturated(disabled.toImage()) < 40);
        // The normal picture must be in colour, or the grey check above would pass for an icon
        // that never had any.
        QVERIFY(MostSaturated(button.icon().pixmap(QSize(16, 16), density).toImage()) > 100);
        // The grab covers what the button really paints, in addition to what its icon delivers on
        // request.
        QVERIFY(MostSaturated(button.grab().toImage()) < 40);
        button.setEnabled(true);
        const int enabled = MostSaturated(button.grab().toImage());
        button.setEnabled(false);
        QVERIFY(enabled > 100);
    }

    void menusAtStart()
    {
        QCOMPARE(form->N1->title(), QString("파일(&F)"));
        QCOMPARE(form->H1->title(), QString("도움말(&H)"));
        QStringList fileItems;
        for (QAction* item : form->N1->actions())
            fileItems << item->objectName();
        // Separators are actions too and hold their places in the list: N4 sets off Convert, and
        // N5 sets off Exit.
        QCOMPARE(fileItems, (QStringList{"N2", "N3", "N9", "N4", "C1", "N5", "N6"}));
        QCOMPARE(form->H1->actions(), QList<QAction*>{form->N7});
        QVERIFY(form->N4->isSeparator());
        QVERIFY(form->N5->isSeparator());
    }

    void menuItemsAtStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("New") << "N2"
                             << "새 작업"
                             << "Ctrl+N" << true;
        QTest::newRow("Open") << "N3"
                              << "문서 열기"
                              << "Ctrl+O" << true;
        QTest::newRow("Save") << "N9"
                              << "문서 저장"
                              << "Ctrl+S" << false;
        QTest::newRow("Convert") << "C1"
                                 << "변환"
                                 << "Ctrl+R" << false;
        QTest::newRow("Exit") << "N6"
                              << "종료"
                              << "Alt+F4" << true;
        QTest::newRow("About") << "N7"
                               << "문서변환기는.."
                               << "F1" << true;
    }

    void menuItemsAtStart()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(bool, enabled);
        auto* item = form->findChild<QAction*>(name);
        QCOMPARE(item->text(), caption);
        QCOMPARE(item->shortcut().toString(QKeySequence::NativeText), shortcut);
        QCOMPARE(item->isEnabled(), enabled);
    }

    // With 100 more in width and 150 in height, the pages take all the added height: 212 + 150 =
    // 362. Panel2 and the status bar keep their heights and move down, 241 to 391 and 465 to 615.
    // CheckBox112 stays in place.
    void onlyThePagesGrowWithTheWindow()
    {
        const QSize start = form->size();
        form->resize(start + QSize(100, 150));
        QCoreApplication::processEvents();
        QCOMPARE(form->ToolBar1->geometry(), QRect(0, 0, 332, 29));
        QCOMPARE(form->PageControl1->geometry(), QRect(0, 29, 332, 362));
        QCOMPARE(form->Panel2->geometry(), QRect(0, 391, 332, 224));
        QCOMPARE(form->StatusBar1->geometry(), QRect(0, 615, 332, 19));
        QCOMPARE(form->CheckBox112->geometry(), QRect(111, 31, 86, 17));

        // Qt limits a resize to the minimum size, so asking for less brings back the starting
        // size.
        form->resize(100, 100);
        QCOMPARE(form->size(), start);
    }

    void tabOrder()
    {
        form->CheckBox112->setFocus();
        // Keys go to whichever widget has the focus, as a user's would. The checks ask for an
        // ancestor because the focus may lie on a part inside the panel or view.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(form->Panel2->isAncestorOf(QApplication::focusWidget()));

        form->CheckBox112->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(form->RxRichEdit1->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY2(form->RxRichEdit1->isAncestorOf(QApplication::focusWidget()), "the view keeps Tab");

        form->PageControl1->setCurrentIndex(1);
        // With the second page shown, Tab from the tab bar must reach the view of that page, not
        // the hidden one.
        form->PageControl1->tabBar()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(form->RxRichEdit2->isAncestorOf(QApplication::focusWidget()));
    }

    // Tab stays in a view; F6 and Shift+F6 move on and back as Tab would elsewhere.
    void f6LeavesAView_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("forward");
        QTest::newRow("원본, F6") << 0 << true;
        QTest::newRow("원본, Shift+F6") << 0 << false;
        QTest::newRow("변환, F6") << 1 << true;
        QTest::newRow("변환, Shift+F6") << 1 << false;
    }

    void f6LeavesAView()
    {
        QFETCH(int, page);
        QFETCH(bool, forward);
        form->PageControl1->setCurrentIndex(page);
        TDocumentView* view = page == 0 ? form->RxRichEdit1 : form->RxRichEdit2;
        view->setFocus();
        // Tab first, to show that the view keeps it, so the move that follows is due to F6 alone.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(view->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, forward ? Qt::NoModifier : Qt::ShiftModifier);
        // Forward from either view leads to CheckBox112, back to the tab bar. The casts give both
        // branches one common type.
        QCOMPARE(QApplication::focusWidget(),
            forward ? static_cast<QWidget*>(form->CheckBox112) : static_cast<QWidget*>(form->PageControl1->tabBar()));
        // and the same keys bring the focus back
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, forward ? Qt::ShiftModifier : Qt::NoModifier);
        QVERIFY(view->isAncestorOf(QApplication::focusWidget()));
    }

    void f6MovesThroughTheOptions()
    {
        form->CheckBox9->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), form->CheckBox8); // CheckBox6 is disabled
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), form->CheckBox9);
    }

    void wordWrapFollowsTheToggleOnBothViews_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("source page shown") << 0;
        QTest::newRow("converted page shown") << 1;
    }

    void wordWrapFollowsTheToggleOnBothViews()
    {
        QFETCH(int, page);
        form->PageControl1->setCurrentIndex(page);
        // Gives the second view a text, so that the check after the loop can show that toggling
        // does not change it.
        form->RxRichEdit2->SetText("converted", {});
        // The box starts unchecked, so the first click turns wrapping on and the second turns it
        // off. Both views must follow, including the one on the hidden page.
        for (bool on : {true, false}) {
            QTest::mouseClick(form->CheckBox112, Qt::LeftButton);
            QCOMPARE(form->CheckBox112->isChecked(), on);
            QCOMPARE(form->RxRichEdit1->WordWrap(), on);
            QCOMPARE(form->RxRichEdit2->WordWrap(), on);
        }
        QCOMPARE(form->RxRichEdit2->Text(), QByteArray("converted"));
        QCOMPARE(form->PageControl1->currentIndex(), page);
    }

    void triggersRunTheirCommands_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<TEffect>("effect");
        const struct {
            const char* menu;
            const char* key;
            const char* button;
            TEffect effect;
        } commands[] = {
            {"N2", "Ctrl+N", "ToolButton4", TEffect::CaptionReset},
            {"N3", "Ctrl+O", "ToolButton1", TEffect::OpenDialog},
            {"C1", "Ctrl+R", "ToolButton3", TEffect::ConvertedPage},
            {"N9", "Ctrl+S", "ToolButton2", TEffect::SaveDialog},
            {"N7", "F1", "ToolButton6", TEffect::AboutBox},
            {"N6", "Alt+F4", "ToolButton7", TEffect::Exit},
        };
        // Six commands with three triggers each make 18 rows, each named after its trigger, such
        // as "key:Ctrl+N", so a failure tells which way of calling the command is broken.
        for (const auto& command : commands)
            for (const QString& trigger :
                {QString("menu:") + command.menu, QString("key:") + command.key, QString("button:") + command.button})
                QTest::newRow(qPrintable(trigger)) << trigger << command.effect;
    }

    void triggersRunTheirCommands()
    {
        QFETCH(QString, trigger);
        QFETCH(TEffect, effect);
        EnableConvertAndSave();
        // A title that differs from the starting one, so that the reset by the New command can be
        // seen.
        form->setWindowTitle("other");
        const std::function<void()> run = Trigger(trigger);
        switch (effect) {
        case TEffect::CaptionReset:
            run();
            QCOMPARE(form->windowTitle(), StartCaption);
            break;
        case TEffect::OpenDialog:
            QCOMPARE(ModalOpenedBy(run), QString("TOpenDialog"));
            break;
        // The first page is current at start, so index 1 shows that the command ran, even with no
        // document open.
        case TEffect::ConvertedPage:
            run();
            QCOMPARE(form->PageControl1->currentIndex(), 1);
            break;
        case TEffect::SaveDialog:
            QCOMPARE(ModalOpenedBy(run), QString("TSaveDialog"));
            break;
        case TEffect::AboutBox:
            QCOMPARE(ModalOpenedBy(run), QString("TAboutForm"));
            // The global pointer to the about box must be null again once the box has been closed.
            QVERIFY(!AboutForm);
            break;
        case TEffect::Exit:
            QVERIFY(EndsTheProgram(run));
            break;
        }
    }

    void disabledCommandsDoNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        for (const char* trigger : {"key:Ctrl+S", "key:Ctrl+R", "button:ToolButton2", "button:ToolButton3"})
            QTest::newRow(trigger) << QString(trigger);
    }

    void disabledCommandsDoNothing()
    {
        QFETCH(QString, trigger);
        // An empty name means that no modal window appeared, as the Save command would have
        // caused. The two checks below cover Convert, which would have switched to the second
        // page.
        QCOMPARE(ModalOpenedBy(Trigger(trigger)), QString());
        QCOMPARE(form->PageControl1->currentIndex(), 0);
        QVERIFY(form->RxRichEdit2->Text().isEmpty());
    }

    void closingTheWindowEndsTheProgram()
    {
        // Qt ends the program only after the close, through a posted quit request.
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());
        // Must exist before the window closes, because a spy records only signals sent after its
        // creation.
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        QTimer::singleShot(0, [this] {
            QVERIFY(form->close());
            // Ends the loop even if the posted quit request has not been handled, so the test does
            // not depend on when that arrives.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        });
        QApplication::exec();
        // A quit request may still be queued when the loop ends; left there, it could end a later
        // event loop.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        QCOMPARE(lastClosed.count(), 1);
    }
};

// Supplies main(), which creates the application object before the tests run. The moc file is
// included below because a Q_OBJECT class declared in a .cpp file needs its generated code in the
// same unit.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
