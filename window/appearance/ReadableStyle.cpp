/*
 * Lets the underlying style draw each primitive, then paints a thin rectangle over the border of
 * enabled controls of certain kinds. The colour is worked out from the option's palette at each
 * drawing, so it follows a changed palette.
 */
#include "appearance/ReadableStyle.h"

#include "appearance/ReadablePalette.h"

#include <QPainter>
#include <QStyleOption>

namespace {

bool HasEdge(QStyle::PrimitiveElement element)
{
    switch (element) {
    case QStyle::PE_IndicatorCheckBox:
    case QStyle::PE_FrameLineEdit:
    case QStyle::PE_Frame:
    case QStyle::PE_FrameTabWidget:
    case QStyle::PE_PanelButtonCommand:
    case QStyle::PE_PanelButtonTool:
        return true;
    default:
        return false;
    }
}

} // namespace

TReadableStyle::TReadableStyle(const QString& key) : QProxyStyle(key)
{
}

void TReadableStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // A frame the style draws flat (a line edit inside another control, a frame without a
    // line) keeps its look.
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    const bool flat = frame && frame->lineWidth == 0 && element != PE_FrameTabWidget;
    if (!HasEdge(element) || !(option->state & State_Enabled) || flat)
        return;
    // The painter belongs to the caller, who goes on with its own pen, brush and hints.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(EdgeColour(option->palette), 1));
    // An outline drawn with a pen of width 1 extends one pixel beyond the rectangle's size, hence
    // the shrinking: a box 20 wide gets its edges at 0 and 19.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
