#include "panel/SpinEdit.h"

#include "panel/SpinButton.h"
#include "panel/SpinEditAccessibility.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QStyle>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

bool IsTypable(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
}

bool AllTypable(QStringView text)
{
    return std::all_of(text.begin(), text.end(), IsTypable);
}

// The number when the whole text is an optional sign followed by decimal digits. Numbers
// beyond the 32-bit range saturate there: they are still numbers outside 0..100.
std::optional<std::int64_t> WrittenNumber(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.sliced(1);
    if (text.isEmpty())
        return std::nullopt;
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    std::int64_t number = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = std::min(number * 10 + (c.unicode() - u'0'), limit);
    }
    return negative ? -number : number;
}

int Clamped(std::int64_t number)
{
    return int(std::clamp<std::int64_t>(number, TSpinEdit::MinValue, TSpinEdit::MaxValue));
}

// Printable text that the edit would insert: no Ctrl, Alt or Meta chord.
bool TypesText(const QKeyEvent& event)
{
    const QString text = event.text();
    return !text.isEmpty() && text.front().isPrint()
        && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QLineEdit(QStringLiteral("0"), parent), FButton(new TSpinButton(this))
{
    InstallSpinEditAccessibility();
    connect(this, &TSpinEdit::KeyRefused, &QApplication::beep);
    connect(this, &QLineEdit::textChanged, this, &TSpinEdit::TextChanged);
    connect(FButton, &TSpinButton::StepPressed, this, [this](int delta) {
        setFocus(Qt::MouseFocusReason);
        Step(delta);
    });
}

double TSpinEdit::Value() const
{
    return Clamped(WrittenNumber(text()).value_or(0));
}

int TSpinEdit::ShownNumber() const
{
    return int(WrittenNumber(text()).value_or(0));
}

// Typing, a step and the clamp on leaving change the number heard, once for each change.
void TSpinEdit::TextChanged()
{
    if (ShownNumber() == FReportedNumber)
        return;
    FReportedNumber = ShownNumber();
    ReportValueChanged(*this);
}

void TSpinEdit::SetValue(int value)
{
    setText(QString::number(Clamped(value)));
}

void TSpinEdit::Step(int delta)
{
    if (isEnabled())
        SetValue(Clamped(WrittenNumber(text()).value_or(0) + delta));
}

void TSpinEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        Step(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    if (TypesText(*event) && !AllTypable(event->text())) {
        emit KeyRefused();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TSpinEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Characters composed by an input method are typed characters too.
    if (!AllTypable(event->commitString())) {
        emit KeyRefused();
        QInputMethodEvent cleared; // ends the composition without inserting anything
        QLineEdit::inputMethodEvent(&cleared);
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event)
{
    // Only a move to another control counts as leaving, not a switch of window or a popup.
    const bool leaves = event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    if (const auto number = WrittenNumber(text()); leaves && number && *number != Clamped(*number))
        SetValue(Clamped(*number));
    QLineEdit::focusOutEvent(event);
}

int TSpinEdit::FrameWidth() const
{
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
}

int TSpinEdit::FittingWidth() const
{
    constexpr int lineEditMargin = 2; // QLineEdit keeps this much free on each side of its text
    const int text = qCeil(QFontMetricsF(font()).horizontalAdvance(QString::number(MaxValue)))
        + style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    return 2 * (FrameWidth() + lineEditMargin) + text + ButtonSide();
}

// The button is a square filling the height inside the frame.
int TSpinEdit::ButtonSide() const
{
    return std::max(0, height() - 2 * FrameWidth());
}

void TSpinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    FButton->setGeometry(width() - FrameWidth() - ButtonSide(), FrameWidth(), ButtonSide(), ButtonSide());
    setTextMargins(0, 0, ButtonSide(), 0);
}
