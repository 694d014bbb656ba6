// The program started where no display can be opened: one line on standard error and exit
// status 1, no abort.

#include <QProcess>
#include <QtTest>

// Runs the built program as a child process in a prepared environment and judges it from outside,
// by exit status and the two output streams. The test process itself therefore needs no display
// and gets a main function without a GUI application.
class TestNoDisplay : public QObject {
    Q_OBJECT

private slots:
    void oneLineAndExitStatus1_data()
    {
        QTest::addColumn<QString>("display"); // empty: not set at all
        QTest::newRow("DISPLAY not set") << "";
        QTest::newRow("DISPLAY naming no server") << ":4711";
    }
    void oneLineAndExitStatus1()
    {
        QFETCH(QString, display);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both inherited variables must go and the platform is pinned to xcb; otherwise the child
        // could find the session's own display and keep running until the wait below times out.
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("DISPLAY");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        if (!display.isEmpty())
            environment.insert("DISPLAY", display);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(KELVO_PROGRAM, {});
        QVERIFY(program.waitForFinished(20000));
        // An abort would show as CrashExit here, and the exit code means something only after a
        // normal exit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QStringList lines = QString::fromUtf8(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("kelvo: cannot open a display"), qPrintable(lines[0]));
        if (!display.isEmpty())
            QVERIFY2(lines[0].contains(display), "the display that could not be opened is named");
        QVERIFY(program.readAllStandardOutput().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestNoDisplay)
#include "test_no_display.moc"
