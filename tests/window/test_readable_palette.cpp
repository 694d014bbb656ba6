// The contrast measure and the disabled texts it chooses, on light and dark palettes.

#include "appearance/ReadablePalette.h"

#include <QtTest>

// Checks ContrastRatio() against known ratios, then uses it as the measure for the greys that
// WithReadableDisabledText() picks. The second test leans on the first: if the ratios are wrong,
// its verdicts on light and dark palettes mean nothing.
class TestReadablePalette : public QObject {
    Q_OBJECT

private slots:
    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21, the
        // largest possible. The next row swaps the colours and expects the same value.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("same colour") << QColor(0x336699) << QColor(0x336699) << 1.0;
        QTest::newRow("#767676 on white") << QColor(0x767676) << QColor(Qt::white) << 4.54;
        QTest::newRow("the toolkit's grey on the window") << QColor(0xbebebe) << QColor(0xefefef) << 1.62;
        QTest::newRow("pure red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
    }
    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(ContrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(ContrastRatio(a, b))));
    }

    void disabledTexts_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("base");
        QTest::addColumn<bool>("darker");
        QTest::newRow("light") << QColor(0xefefef) << QColor(0xffffff) << true;
        QTest::newRow("light window, dimmed base") << QColor(0xefefef) << QColor(0xd4d0c8) << true;
        QTest::newRow("dark") << QColor(0x2a2a2a) << QColor(0x1e1e1e) << false;
    }
    // Every disabled text keeps the contrast against every background it may stand on, and
    // is the palest grey that does, so that it still reads as greyed.
    void disabledTexts()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, base);
        QFETCH(bool, darker);
        // This constructor takes the button colour first, then the window colour, and derives the
        // text colours from the window's lightness. The black button is replaced two lines below.
        QPalette palette(Qt::black, window);
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Button, window);
        const QPalette readable = WithReadableDisabledText(palette);
        const QColor grey = readable.color(QPalette::Disabled, QPalette::WindowText);
        for (QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            QCOMPARE(readable.color(QPalette::Disabled, text), grey);
            QCOMPARE(readable.color(QPalette::Active, text), palette.color(QPalette::Active, text));
        }
        QCOMPARE(grey.red(), grey.green());
        QCOMPARE(grey.green(), grey.blue());
        for (const QColor& background : {window, base}) {
            QVERIFY(ContrastRatio(grey, background) >= DisabledTextContrast);
            QCOMPARE(grey.lightness() < background.lightness(), darker);
            // One step towards the background: up in every channel where the grey is darker, down
            // where it is lighter.
            const QColor paler = QColor::fromRgb(
                grey.red() + (darker ? 1 : -1), grey.green() + (darker ? 1 : -1), grey.blue() + (darker ? 1 : -1));
            // One background that rejects the paler grey is enough. With the dimmed base the
            // window still accepts it, and the loop goes on to the base, which lies closer to the
            // grey and sets the limit.
            if (ContrastRatio(paler, background) < DisabledTextContrast)
                return; // the palest grey: one step paler fails against this background
        }
        QFAIL("a paler grey would have kept the contrast");
    }
};

QTEST_MAIN(TestReadablePalette)
#include "test_readable_palette.moc"
