#include "desktop/ScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The start is fitted when the window is shown, and again once the window system has put its
// frame around it: the toolkit learns the frame's size without an event of its own, and the
// first paint comes after it.
class TStartOnScreen : public QObject {
public:
    explicit TStartOnScreen(QWidget& window) : QObject(&window), FWindow(window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool framing = type == QEvent::Move || type == QEvent::Resize || type == QEvent::Paint;
        if (type == QEvent::Show || (framing && Margins() != FFittedMargins))
            Fit();
        return false;
    }

private:
    QSize Margins() const { return FWindow.frameGeometry().size() - FWindow.size(); }

    void Fit()
    {
        FFittedMargins = Margins();
        const QRect frame = FWindow.frameGeometry();
        const QRect fitted
            = FittedInto(frame, FWindow.minimumSize() + FFittedMargins, FWindow.screen()->availableGeometry());
        if (fitted.size() != frame.size())
            FWindow.resize(fitted.size() - FFittedMargins);
        if (fitted.topLeft() != frame.topLeft())
            FWindow.move(fitted.topLeft());
    }

    QWidget& FWindow;
    QSize FFittedMargins{-1, -1};
};

int FittedStart(int start, int length, int areaStart, int areaLength)
{
    if (length > areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

QRect FittedInto(QRect frame, QSize minimum, const QRect& area)
{
    frame.setSize(frame.size().boundedTo(area.size()).expandedTo(minimum));
    frame.moveTo(FittedStart(frame.left(), frame.width(), area.left(), area.width()),
        FittedStart(frame.top(), frame.height(), area.top(), area.height()));
    return frame;
}

void KeepStartOnScreen(QWidget& window)
{
    new TStartOnScreen(window);
}
