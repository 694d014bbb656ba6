// The edges of the window's controls, read from grabs of the controls as drawn, in a light and
// a dark palette: each at least 3:1 against the window, and a disabled check box plainly
// fainter than an enabled one.

#include "appearance/ReadablePalette.h"
#include "appearance/ReadableStyle.h"
#include "panel/CheckBox.h"
#include "panel/SpinEdit.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The same colours go into the active, inactive and disabled groups, so on this palette a disabled
// control can look fainter only through what the style does, not through a greyer palette entry.
QPalette DarkPalette()
{
    QPalette dark;
    const QColor window(50, 50, 50), base(36, 36, 36), text(230, 230, 230);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, window);
        dark.setColor(group, QPalette::Button, window);
        dark.setColor(group, QPalette::Base, base);
        dark.setColor(group, QPalette::WindowText, text);
        dark.setColor(group, QPalette::Text, text);
        dark.setColor(group, QPalette::ButtonText, text);
    }
    return dark;
}

// The strongest contrast against background among the pixels from the edge of rect inward,
// depth pixels deep, at the middle of one side.
double EdgeContrastAt(const QImage& image, const QRect& rect, Qt::Edge side, const QColor& background)
{
    // 1 is the lowest contrast ratio there is, that of a colour against itself, so a side with no
    // edge drawn on it stays at 1.
    double strongest = 1;
    // Three pixels are tried so that a line drawn a pixel or two inside the rect still counts; the
    // best of them stands for the side.
    for (int in = 0; in < 3; ++in) {
        QPoint at;
        switch (side) {
        case Qt::TopEdge:
            at = {rect.center().x(), rect.top() + in};
            break;
        case Qt::BottomEdge:
            // QRect::bottom() and right() give the last row and column inside the rect, so
            // stepping starts on the edge pixel itself.
            at = {rect.center().x(), rect.bottom() - in};
            break;
        case Qt::LeftEdge:
            at = {rect.left() + in, rect.center().y()};
            break;
        case Qt::RightEdge:
            at = {rect.right() - in, rect.center().y()};
            break;
        }
        strongest = std::max(strongest, ContrastRatio(image.pixelColor(at), background));
    }
    return strongest;
}

// The weakest side of rect's edge in the grab of widget.
double WeakestEdge(QWidget& widget, const QRect& rect)
{
    const QImage image = widget.grab().toImage();
    // A grab is in device pixels while rect is in the widget's own units. At scale 2 a rect at
    // 10,10 of 16 x 16 has to be read at 20,20 as 32 x 32, or the probes would miss the edge.
    const qreal scale = image.devicePixelRatio();
    const QRect pixels(rect.topLeft() * scale, rect.size() * scale);
    const QColor background = widget.palette().color(QPalette::Window);
    // 21 is the highest ratio possible, black on white, so the first side measured replaces it or
    // equals it.
    double weakest = 21;
    for (Qt::Edge side : {Qt::TopEdge, Qt::BottomEdge, Qt::LeftEdge, Qt::RightEdge})
        weakest = std::min(weakest, EdgeContrastAt(image, pixels, side, background));
    return weakest;
}

// Asks the box's own style where it draws the indicator, with an option filled from the box. The
// answer is in the box's coordinates, the same ones WeakestEdge() takes for a grab of that box.
QRect IndicatorOf(QCheckBox& box)
{
    QStyleOptionButton option;
    option.initFrom(&box);
    return box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
}

using TMakeControl = std::function<QWidget*(QWidget* parent)>;

} // namespace

class TestReadableStyle : public QObject {
    Q_OBJECT

private slots:
    // Set once before any test makes a widget, so each control is drawn by this style. The
    // application takes ownership of the style object.
    void initTestCase() { QApplication::setStyle(new TReadableStyle(QStringLiteral("Fusion"))); }

    void edgesStandOut_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("control");
        for (bool dark : {false, true})
            for (const char* control : {"check box", "count field", "memo", "pages", "button", "tool button"})
                QTest::addRow("%s, %s", dark ? "dark" : "light", control) << dark << QString(control);
    }

    void edgesStandOut()
    {
        QFETCH(bool, dark);
        QFETCH(QString, control);
        QWidget window;
        // The controls are children of the window and inherit this palette, so their edges and the
        // background measured against come from the same colours.
        window.setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());
        window.resize(200, 120);
        QWidget* widget = nullptr;
        if (control == "check box")
            widget = new TCheckBox(QStringLiteral("줄 붙이기"), &window);
        else if (control == "count field")
            widget = new TSpinEdit(&window);
        else if (control == "memo")
            widget = new QPlainTextEdit(&window);
        else if (control == "pages") {
            auto* pages = new QTabWidget(&window);
            pages->addTab(new QWidget, QStringLiteral("원본"));
            widget = pages;
        } else if (control == "button")
            widget = new QPushButton(QStringLiteral("확인"), &window);
        else {
            auto* button = new QToolButton(&window);
            // An auto-raising button shows its frame only under the mouse, which would leave no
            // edge to read here.
            button->setAutoRaise(false);
            widget = button;
        }
        widget->setGeometry(10, 10, 120, control == "pages" || control == "memo" ? 80 : 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QRect edge = widget->rect();
        if (auto* box = qobject_cast<QCheckBox*>(widget))
            edge = IndicatorOf(*box);
        // The frame of the pages is drawn around the inner stack, found by the object name Qt
        // gives it. Growing the rect by 3 makes the three probes of each side read the three
        // pixels just outside the stack.
        if (auto* pages = qobject_cast<QTabWidget*>(widget))
            edge = pages->findChild<QWidget*>("qt_tabwidget_stackedwidget")->geometry().adjusted(-3, -3, 3, 3);
        const double weakest = WeakestEdge(*widget, edge);
        QVERIFY2(weakest >= EdgeContrast, qPrintable(QString::number(weakest, 'f', 2) + ":1"));
    }

    // Unticked, enabled and disabled boxes side by side must not look alike.
    void disabledBoxesAreFainter()
    {
        for (const QPalette& palette : {QApplication::style()->standardPalette(), DarkPalette()}) {
            QWidget window;
            window.setPalette(palette);
            auto* enabled = new TCheckBox(QStringLiteral("a"), &window);
            auto* disabled = new TCheckBox(QStringLiteral("b"), &window);
            disabled->move(0, 30);
            disabled->setEnabled(false);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const double enabledEdge = WeakestEdge(*enabled, IndicatorOf(*enabled));
            const double disabledEdge = WeakestEdge(*disabled, IndicatorOf(*disabled));
            // Being merely fainter is not enough: an enabled edge of 3.0 passes only if the
            // disabled one is below 2.0.
            QVERIFY2(enabledEdge > disabledEdge * 1.5,
                qPrintable(QStringLiteral("%1 against %2").arg(enabledEdge).arg(disabledEdge)));
        }
    }
};

QTEST_MAIN(TestReadableStyle)
#include "test_readable_style.moc"
