// Windows start wholly on their screen: the fitting rule, and the main window on the screen it
// is run with (see CMakeLists.txt: the offscreen screen of 800 x 600, one of 1280 x 1024, and
// that one at twice the scale, where the window's stated place or size does not fit).

#include "desktop/ScreenFit.h"
#include "formMain.h"

#include <QScreen>
#include <QtTest>

class TestScreenFit : public QObject {
    Q_OBJECT

private slots:
    void fittedInto_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("fitted");
        const QSize minimum(240, 530);
        // area: 0,0 1000 x 800
        QTest::newRow("fits where it is") << QRect(417, 183, 240, 530) << minimum << QRect(417, 183, 240, 530);
        QTest::newRow("below the bottom: moved up")
            << QRect(417, 300, 240, 530) << minimum << QRect(417, 270, 240, 530);
        QTest::newRow("beyond the right: moved left")
            << QRect(900, 100, 240, 530) << minimum << QRect(760, 100, 240, 530);
        QTest::newRow("above and left: moved in") << QRect(-50, -20, 240, 530) << minimum << QRect(0, 0, 240, 530);
        QTest::newRow("too high: shrunk to the area")
            << QRect(100, 100, 300, 900) << minimum << QRect(100, 0, 300, 800);
        QTest::newRow("minimum too high: kept, at the top")
            << QRect(100, 300, 240, 900) << QSize(240, 900) << QRect(100, 0, 240, 900);
        QTest::newRow("too wide and high: shrunk into the corner")
            << QRect(50, 50, 1200, 900) << minimum << QRect(0, 0, 1000, 800);
    }

    void fittedInto()
    {
        QFETCH(QRect, frame);
        QFETCH(QSize, minimum);
        QTEST(FittedInto(frame, minimum, QRect(0, 0, 1000, 800)), "fitted");
    }

    // At its stated place and size where they fit, else moved onto the screen, never smaller
    // than it starts.
    void mainWindowStartsWhollyOnTheScreen()
    {
        TMainForm form;
        const QRect stated(QPoint(417, 183), form.size());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QSize minimum = form.minimumSize();
        const QRect area = form.screen()->availableGeometry();
        const QRect frame = form.frameGeometry();
        const QSize margins = frame.size() - form.size();
        QVERIFY(form.size().width() >= minimum.width() && form.size().height() >= minimum.height());
        if (area.contains(QRect(stated.topLeft(), stated.size() + margins))) {
            QCOMPARE(frame.topLeft(), stated.topLeft());
            QCOMPARE(form.size(), stated.size());
        } else if (minimum.width() + margins.width() <= area.width()
            && minimum.height() + margins.height() <= area.height()) {
            QVERIFY2(area.contains(frame),
                qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                               .arg(frame.x())
                               .arg(frame.y())
                               .arg(frame.width())
                               .arg(frame.height())
                               .arg(area.width())
                               .arg(area.height())));
        } else {
            QCOMPARE(frame.top(), area.top()); // the caption bar stays within reach
        }
    }
};

QTEST_MAIN(TestScreenFit)
#include "test_screen_fit.moc"
