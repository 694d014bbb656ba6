// The default report (period rule, routing of exceptions, its box) and the message box.

#include "DocumentError.h"
#include "dialogs/ErrorReport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

namespace {

// Checks how failures and messages reach the user, either as text handed to a sink or as a modal
// box. The sink tests collect strings in a list and compare the whole list, so a missing or
// doubled report fails as surely as a wrong one. The box tests install no sink and go through
// CaptureBox, which copies the box's properties into this struct while the box is still open.
// Sinks hold references to a test's locals, so cleanup() has to remove them between tests.
struct TShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    Qt::TextFormat format = Qt::AutoText;
    int width = 0;
};

// Runs show() and records the box it opens, closing it with Enter.
template <class F>
TShownBox CaptureBox(F&& show)
{
    TShownBox shown;
    // Queued before show() because the modal box runs its own event loop, and that loop fires the
    // timer while show() is still blocked.
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Without a message box the record keeps its defaults, so the caller's check of the title,
        // text or width fails.
        if (!box)
            return;
        shown = {box->windowTitle(), box->text(), box->icon(), {}, box->textFormat(), box->width()};
        for (QAbstractButton* button : box->buttons())
            shown.buttons << button->text();
        // Enter presses the default button and so ends the box's loop; without it show() would not
        // return and the test would hang.
        QTest::keyClick(box, Qt::Key_Return);
    });
    show();
    return shown;
}

} // namespace

class TestErrorReport : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and data row, also when a failed QCOMPARE has
    // returned early, so no sink is left pointing at dead locals.
    void cleanup()
    {
        SetReportSink(nullptr);
        SetMessageSink(nullptr);
    }

    void periodRule_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Cannot open file /tmp/a.txt"
                                << "Cannot open file /tmp/a.txt.";
        QTest::newRow("digit") << "Error 42"
                               << "Error 42.";
        QTest::newRow("period") << "Failed."
                                << "Failed.";
        QTest::newRow("exclamation") << "Failed!"
                                     << "Failed!";
        QTest::newRow("comma") << "a,"
                               << "a,";
        QTest::newRow("hyphen") << "a-"
                                << "a-";
        // The period is 0x2E and the slash 0x2F, so this row lies one past the last punctuation
        // mark that is left alone.
        QTest::newRow("slash, past the range") << "a/"
                                               << "a/.";
        QTest::newRow("colon") << "a:"
                               << "a:.";
        QTest::newRow("question mark") << "a?"
                                       << "a?.";
        QTest::newRow("space") << "a "
                               << "a ";
        QTest::newRow("line feed") << "a\n"
                                   << "a\n";
        QTest::newRow("tab") << "a\t"
                             << "a\t";
        QTest::newRow("delete") << "a\x7f"
                                << "a\x7f";
        QTest::newRow("Hangul") << "저장하지 못했습니다"
                                << "저장하지 못했습니다.";
        // Only the ASCII period ends the text here: the ideographic one still gets a period after
        // it.
        QTest::newRow("ideographic full stop") << "a。"
                                               << "a。.";
        QTest::newRow("empty") << ""
                               << "";
    }

    void periodRule()
    {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        QCOMPARE(ReportText(error), shown);
    }

    void runReportedRoutesEveryFailure_data()
    {
        // Selects which throw the test body runs; kind 1 matches none of its conditions and falls
        // through to throw 42.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("std::exception, UTF-8") << 0 << "파일을 열 수 없음.";
        QTest::newRow("not a std::exception") << 1 << "Unknown error.";
        // The period closes the message, before the line break; the reason follows as it is.
        QTest::newRow("a document's, with its reason") << 2 << "Cannot open file /a.txt.\nNo such file or directory";
        // An empty reason adds no second line.
        QTest::newRow("a document's, without a reason") << 3 << "Failed to Load Stream.";
    }

    void runReportedRoutesEveryFailure()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        QStringList reports;
        SetReportSink([&](const QString& text) { reports << text; });
        RunReported([kind] {
            using kelvo::platform::TDocumentError;
            if (kind == 0)
                throw std::runtime_error("파일을 열 수 없음");
            if (kind == 2)
                throw TDocumentError("Cannot open file /a.txt", std::string("No such file or directory"));
            if (kind == 3)
                throw TDocumentError("Failed to Load Stream", std::string());
            throw 42;
        });
        QCOMPARE(reports, QStringList{shown});
    }

    void runReportedLeavesSuccessAlone()
    {
        QStringList reports;
        SetReportSink([&](const QString& text) { reports << text; });
        bool ran = false;
        RunReported([&] { ran = true; });
        QVERIFY(ran);
        QVERIFY(reports.isEmpty());
    }

    void connectedHandlerFailureIsReported()
    {
        QStringList reports;
        SetReportSink([&](const QString& text) { reports << text; });
        struct TReceiver : QObject {
            void Fail() { throw std::runtime_error("Failed to Load Stream"); }
        } receiver;
        QAction sender;
        ConnectReported(&sender, &QAction::triggered, &receiver, &TReceiver::Fail);
        // The slot runs inside trigger(), so the report is already in the list at the next line.
        sender.trigger();
        QCOMPARE(reports, QStringList{"Failed to Load Stream."});
    }

    void defaultReportBox()
    {
        const TShownBox shown = CaptureBox([] { ShowDefaultReport("Cannot open file <b>x</b>"); });
        QCOMPARE(shown.title, QString("zaz uz er"));
        QCOMPARE(shown.text, QString("Cannot open file <b>x</b>."));
        // text() returns the tags unchanged in any format, so only this check shows that they are
        // displayed literally.
        QCOMPARE(shown.format, Qt::PlainText);
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(shown.buttons, QStringList{"OK"});
    }

    void defaultReportBoxWithReason()
    {
        const TShownBox shown = CaptureBox([] { ShowDefaultReport("Cannot open file /x", "Permission denied"); });
        QCOMPARE(shown.text, QString("Cannot open file /x.\nPermission denied"));
    }

    void messageBox()
    {
        const TShownBox shown = CaptureBox([] { ShowMessage("저장하지 못했습니다!\nNo space left on device"); });
        QCOMPARE(shown.title, QString("zaz uz er"));
        // The text is shown as given: no period is added after "device", unlike in a report.
        QCOMPARE(shown.text, QString("저장하지 못했습니다!\nNo space left on device"));
        // NoIcon is also the record's default, so the title and text checks above are what prove a
        // box was seen.
        QCOMPARE(shown.icon, QMessageBox::NoIcon);
        QCOMPARE(shown.buttons, QStringList{"OK"});
    }

    // A window manager draws the caption in a bold face between the frame's icon and its three
    // buttons, each about a title bar's height wide, with some padding; the box leaves that
    // room for the whole caption however short its text is.
    void boxesLeaveRoomForTheWholeCaption_data()
    {
        QTest::addColumn<bool>("report");
        QTest::addColumn<QString>("text");
        QTest::newRow("message") << false << "저장하지 못했습니다!";
        QTest::newRow("one-letter message") << false << "a";
        QTest::newRow("short report") << true << "a";
    }

    void boxesLeaveRoomForTheWholeCaption()
    {
        QFETCH(bool, report);
        QFETCH(QString, text);
        const TShownBox shown = CaptureBox([&] { report ? ShowDefaultReport(text) : ShowMessage(text); });
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int frameButton = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // One height for the icon, three for the buttons and one for padding: with a title bar of
        // 24 pixels, 120 beyond the caption.
        const int needed = QFontMetrics(bold).horizontalAdvance(ApplicationTitle) + 5 * frameButton;
        QVERIFY2(shown.width > needed,
            qPrintable(QString("%1 px wide, the caption needs more than %2").arg(shown.width).arg(needed)));
    }

    // A sink that failed to replace its box would leave a modal box open here with nothing to
    // close it.
    void sinksReplaceTheirBoxOnly()
    {
        QStringList reports, messages;
        SetReportSink([&](const QString& text) { reports << text; });
        SetMessageSink([&](const QString& text) { messages << text; });
        ShowDefaultReport("a");
        ShowMessage("b");
        QCOMPARE(reports, QStringList{"a."});
        QCOMPARE(messages, QStringList{"b"});
    }
};

QTEST_MAIN(TestErrorReport)
#include "test_error_report.moc"
