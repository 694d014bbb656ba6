#pragma once
// A notice for assistive technology that is drawn nowhere: a notification that screen readers
// read out as it appears, wherever the focus is. Text changes in a control without the focus
// are not read out (Orca presents them only for the control it has the focus on).

#include <QObject>
#include <QString>

class TNotice : public QObject {
    Q_OBJECT

public:
    // owner: the window the notice belongs to, its parent for assistive technology.
    explicit TNotice(QWidget* owner);

    // Makes the notice appear anew, named name, with text as its content.
    void Announce(const QString& name, const QString& text);

    QWidget* Owner() const;
    const QString& Name() const { return FName; }
    const QString& Text() const { return FText; }

private:
    QString FName;
    QString FText;
};
