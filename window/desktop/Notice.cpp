/*
 * Lets screen readers read out a text that no widget shows. Building the first TNotice installs a
 * factory that wraps notices in an accessible interface; Announce stores the texts and raises a
 * show event, and whoever handles it reads them back through that interface.
 */
#include "desktop/Notice.h"

#include "desktop/AccessibleEvents.h"

#include <QAccessibleObject>
#include <QWidget>

namespace {

class TNoticeAccessible : public QAccessibleObject {
public:
    explicit TNoticeAccessible(TNotice* notice) : QAccessibleObject(notice) {}

    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return Notice().Name();
        if (type == QAccessible::Description)
            return Notice().Text();
        return {};
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(Notice().Owner()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QRect rect() const override { return {}; }

private:
    TNotice& Notice() const { return *static_cast<TNotice*>(object()); }
};

QAccessibleInterface* NoticeFactory(const QString&, QObject* object)
{
    if (auto* notice = qobject_cast<TNotice*>(object))
        return new TNoticeAccessible(notice);
    // Null for other objects leaves them to Qt's remaining factories.
    return nullptr;
}

} // namespace

TNotice::TNotice(QWidget* owner) : QObject(owner)
{
    // A static initialiser runs once per process, so further notices do not install the factory
    // again.
    static const bool installed = (QAccessible::installFactory(NoticeFactory), true);
    Q_UNUSED(installed);
}

QWidget* TNotice::Owner() const
{
    // The unchecked cast holds as long as the parent stays the QWidget given to the constructor.
    return static_cast<QWidget*>(parent());
}

void TNotice::Announce(const QString& name, const QString& text)
{
    // Both texts are set before the event goes out, as they may be queried while it is handled.
    FName = name;
    FText = text;
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    SendAccessibleEvent(shown);
}
