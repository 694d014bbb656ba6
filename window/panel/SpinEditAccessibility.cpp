/*
 * Shows a TSpinEdit to assistive technology through Qt's accessibility framework. Once
 * InstallSpinEditAccessibility has registered the factory, Qt offers it objects that need an
 * interface, and it wraps a TSpinEdit in a TSpinEditAccessible, which reads and writes the field
 * directly and keeps no copy of its state. Changes travel the other way: TSpinEdit calls
 * ReportValueChanged, which sends an event with the number shown.
 */
#include "panel/SpinEditAccessibility.h"

#include "desktop/AccessibleEvents.h"
#include "panel/SpinEdit.h"

#include <QAccessibleWidget>

namespace {

class TSpinEditAccessible : public QAccessibleWidget,
                            public QAccessibleValueInterface,
                            public QAccessibleTextInterface {
public:
    explicit TSpinEditAccessible(TSpinEdit* field) : QAccessibleWidget(field, QAccessible::SpinBox) {}

    // Each interface is a separate base class at its own address within the object, so the pointer
    // has to be cast to that base before it becomes a void pointer.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        // The text as typed, so an empty field gives an empty string here while currentValue gives
        // 0.
        if (type == QAccessible::Value)
            return Field().text();
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        return state;
    }

    // ---- value: the number as the text shows it, so that the clamp on leaving is a change
    QVariant currentValue() const override { return Field().ShownNumber(); }
    // A value that does not convert to a number becomes 0, and SetValue brings the rest into
    // range: 250 is written as 100.
    void setCurrentValue(const QVariant& value) override { Field().SetValue(value.toInt()); }
    QVariant maximumValue() const override { return TSpinEdit::MaxValue; }
    QVariant minimumValue() const override { return TSpinEdit::MinValue; }
    QVariant minimumStepSize() const override { return 1; }

    // ---- text
    void selection(int index, int* start, int* end) const override
    {
        // A line edit has at most one selection, so any index but 0 gets the empty range 0 to 0.
        const bool any = index == 0 && Field().hasSelectedText();
        *start = any ? Field().selectionStart() : 0;
        *end = any ? Field().selectionEnd() : 0;
    }
    int selectionCount() const override { return Field().hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            Field().deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        // The interface passes an end offset but QLineEdit takes a length: 1 to 3 becomes start 1,
        // length 2.
        if (index == 0)
            Field().setSelection(start, end - start);
    }
    int cursorPosition() const override { return Field().cursorPosition(); }
    void setCursorPosition(int position) override { Field().setCursorPosition(position); }
    QString text(int start, int end) const override { return Field().text().mid(start, end - start); }
    int characterCount() const override { return int(Field().text().size()); }
    // Worked out from the caret's place: the field holds a few digits in one font.
    QRect characterRect(int offset) const override
    {
        const QFontMetrics metrics = Field().fontMetrics();
        const QString shown = Field().text();
        const QRect caret = Field().inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // Goes back from the caret to the start of the text, then forward to offset. With digits 7
        // pixels wide and the caret at 20 behind two of them, offset 1 lies at 20 - 14 + 7 = 13.
        const int left = caret.left() - metrics.horizontalAdvance(shown.left(Field().cursorPosition()))
            + metrics.horizontalAdvance(shown.left(offset));
        const QPoint topLeft = Field().mapToGlobal(QPoint(left, caret.top()));
        return QRect(topLeft, QSize(metrics.horizontalAdvance(shown.mid(offset, 1)), caret.height()));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Field().cursorPositionAt(Field().mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

private:
    TSpinEdit& Field() const { return *static_cast<TSpinEdit*>(widget()); }
};

// Null for any other object lets Qt go on to its other factories.
QAccessibleInterface* SpinEditFactory(const QString&, QObject* object)
{
    if (auto* field = qobject_cast<TSpinEdit*>(object))
        return new TSpinEditAccessible(field);
    return nullptr;
}

} // namespace

void InstallSpinEditAccessibility()
{
    // Each TSpinEdit constructor calls this, but the initializer of a local static runs once, so
    // the factory is registered a single time.
    static const bool installed = (QAccessible::installFactory(SpinEditFactory), true);
    Q_UNUSED(installed);
}

void ReportValueChanged(TSpinEdit& field)
{
    QAccessibleValueChangeEvent event(&field, field.ShownNumber());
    SendAccessibleEvent(event);
}
