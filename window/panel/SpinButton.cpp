/*
 * Turns a press on a diagonally split button into a signed step. mousePressEvent stores the
 * direction of the half under the pointer in FDelta before the base class emits pressed(), and the
 * constructor's connection passes each pressed(), repeats included, on as StepPressed with the
 * stored value.
 */
#include "panel/SpinButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

TSpinButton::TSpinButton(QWidget* parent) : QAbstractButton(parent)
{
    // The focus belongs in the field: TSpinEdit takes it when a step arrives.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("개수 올리기/내리기"));
    setCursor(Qt::ArrowCursor);
    setAutoRepeat(true);
    setAutoRepeatDelay(FirstRepeatDelay);
    setAutoRepeatInterval(RepeatInterval);
    // QAbstractButton emits pressed() on the press and again on every repeat.
    connect(this, &QAbstractButton::pressed, this, [this] { emit StepPressed(FDelta); });
}

int TSpinButton::DeltaAt(QPoint point) const
{
    // Below the line from the lower-left to the upper-right corner lies the lower-right half.
    const bool lowerRight = qint64(point.x()) * height() + qint64(point.y()) * width() >= qint64(width()) * height();
    // In a 20 by 20 button the point (5, 5) gives 200, below 400, and steps up; (15, 15) gives 600
    // and steps down. A point on the line itself steps down.
    return lowerRight ? -1 : 1;
}

void TSpinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FDelta = DeltaAt(event->position().toPoint());
    QAbstractButton::mousePressEvent(event);
}

void TSpinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);

    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().bottomLeft(), rect().topRight());

    const QSize half(width() / 2, height() / 2);
    QStyleOption arrow = option;
    arrow.state &= ~QStyle::State_Sunken;
    arrow.rect = QRect(QPoint(0, 0), half);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowUp, &arrow, &painter, this);
    // Placed from the far corner, so that an odd size leaves its spare pixel between the two
    // arrows.
    arrow.rect = QRect(QPoint(width() - half.width(), height() - half.height()), half);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}
