#include "desktop/FileDrops.h"

#include "dialogs/ErrorReport.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

TFileDrops::TFileDrops(QWidget& window, TOpenFile openFile)
    : QObject(&window), FWindow(window), FOpenFile(std::move(openFile))
{
    // The window takes drags over controls that would not, and the application's filter
    // sees them before any control does.
    window.setAcceptDrops(true);
    qApp->installEventFilter(this);
}

QList<QUrl> TFileDrops::Addresses(const QMimeData& data)
{
    if (data.hasUrls())
        return data.urls();
    const QString text = data.hasText() ? data.text() : QString();
    if (!QStringView(text).trimmed().startsWith(u"file:", Qt::CaseInsensitive))
        return {};
    QList<QUrl> files;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QUrl url(line.trimmed(), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            return {};
        files << url;
    }
    return files;
}

QString TFileDrops::FirstFilePath(const QList<QUrl>& addresses)
{
    for (const QUrl& url : addresses)
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

// A copy or a link, never a move: a source told that its file moved may delete it.
void TFileDrops::Accept(QDropEvent& event) const
{
    const Qt::DropActions possible = event.possibleActions();
    const Qt::DropAction action = possible & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction;
    const bool refused
        = QApplication::activeModalWidget() || !(possible & action) || FirstFilePath(FAddresses).isEmpty();
    if (refused) {
        event.ignore();
        return;
    }
    event.setDropAction(action);
    event.accept();
}

// Unless a modal window has opened in the meantime: the window takes no input then.
void TFileDrops::Open(const QString& path) const
{
    if (!QApplication::activeModalWidget())
        RunReported([&] { FOpenFile(path); });
}

// Every drag over the window that names addresses is decided here, so that no control
// inserts one as text; other drags (plain text for an edit field) go on to the control under
// the mouse.
bool TFileDrops::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::DragLeave)
        FAddresses.clear();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto& drag = static_cast<QDropEvent&>(*event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // A window hands the drag on to the control under the mouse, which is decided below;
    // other windows' controls decide for themselves.
    if (!widget || widget->window() != &FWindow || !drag.mimeData())
        return false;
    if (type == QEvent::DragEnter)
        FAddresses = Addresses(*drag.mimeData());
    if (FAddresses.isEmpty())
        return false;
    Accept(drag);
    if (type == QEvent::Drop && drag.isAccepted()) {
        // The drag's source waits for the drop to end, and opening may show a report.
        const QString path = FirstFilePath(FAddresses);
        QMetaObject::invokeMethod(
            this, [this, path] { Open(path); }, Qt::QueuedConnection);
    }
    return true;
}
