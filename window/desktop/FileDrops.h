#pragma once
// Files dropped anywhere on a window: the whole window accepts a drag that carries a local
// file, whichever control is under the mouse, and hands the first file's path on once the
// drop has finished. The window's controls never see such a drag, so a text box cannot take
// a file's address as its text. Nothing is accepted while a modal window is open.

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QDropEvent;
class QMimeData;
class QWidget;

class TFileDrops : public QObject {
    Q_OBJECT

public:
    using TOpenFile = std::function<void(const QString& path)>;

    // Watches every drag over window and its children; openFile runs for a drop, after the
    // drop event has returned, through the default report.
    TFileDrops(QWidget& window, TOpenFile openFile);

    // The addresses that data names: its list of addresses, or else its text where every
    // line of it is a file's address (some sources offer files only so).
    static QList<QUrl> Addresses(const QMimeData& data);
    // The path of the first local file among addresses; empty when there is none.
    static QString FirstFilePath(const QList<QUrl>& addresses);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Accept(QDropEvent& event) const;
    void Open(const QString& path) const;

    QWidget& FWindow;
    TOpenFile FOpenFile;
    // What the drag under way names, read once as it enters a control: reading a drag's
    // data from another program may take a round trip to it.
    QList<QUrl> FAddresses;
};
