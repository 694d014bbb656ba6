// Under a Korean locale the toolkit's own texts are Korean, while the program's own texts
// stay exactly as written. Run with LC_ALL=ko_KR.UTF-8 (see CMakeLists.txt).

#include "desktop/ToolkitTranslation.h"
#include "dialogs/ErrorReport.h"
#include "formMain.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// The button texts of the message box that show opens.
template <class F>
QStringList BoxButtons(F&& show)
{
    QStringList buttons;
    // show() blocks in the box's own event loop, so the reading is queued beforehand and runs
    // inside that loop. Closing the box is what lets show() return. If no message box is active by
    // then, the list stays empty.
    QTimer::singleShot(0, [&buttons] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            box->close();
        }
    });
    show();
    return buttons;
}

} // namespace

class TestToolkitTranslation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // InstallToolkitTranslation() without an argument is to follow the system's locale, so the
        // later texts mean something only if that is Korean.
        QCOMPARE(QLocale::system().language(), QLocale::Korean);
        // Stays in force for all the tests below, which is why it is done here.
        QVERIFY(InstallToolkitTranslation());
    }

    void fileDialogsSpeakKorean()
    {
        QFileDialog dialog;
        // A native dialog would have none of the child widgets looked up below by their object
        // names.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
        QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), QString("열기(&O)"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QString("취소"));
        QCOMPARE(dialog.findChild<QLabel*>("lookInLabel")->text(), QString("다음에서 찾기:"));
        // Saving swaps the Open button for a Save button, so the button is looked up anew.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(buttons->button(QDialogButtonBox::Save)->text(), QString("저장(&S)"));
    }

    // Every box's button is the toolkit's, in the user's language.
    void boxButtons()
    {
        QCOMPARE(BoxButtons([] { ShowDefaultReport("Cannot open file /x"); }), QStringList{"확인"});
        QCOMPARE(BoxButtons([] { ShowMessage("저장하지 못했습니다!"); }), QStringList{"확인"});
    }

    void theProgramsOwnTextsStay()
    {
        TMainForm form;
        QCOMPARE(form.windowTitle(), QString("Kelvo v^^u"));
        QCOMPARE(form.N1->title(), QString("파일(&F)"));
        QCOMPARE(form.N2->text(), QString("새 작업"));
        // NativeText is the form shown to the user, in which the toolkit may translate names of
        // keys; these must stay as they are.
        QCOMPARE(form.N2->shortcut().toString(QKeySequence::NativeText), QString("Ctrl+N"));
        QCOMPARE(form.N6->shortcut().toString(QKeySequence::NativeText), QString("Alt+F4"));
        QCOMPARE(form.N7->shortcut().toString(QKeySequence::NativeText), QString("F1"));
        QCOMPARE(form.ToolButton1->toolTip(), QString("열기"));
    }

    void aLocaleWithoutTranslation() { QVERIFY(!InstallToolkitTranslation(QLocale(QLocale::Zulu))); }
};

QTEST_MAIN(TestToolkitTranslation)
#include "test_toolkit_translation.moc"
