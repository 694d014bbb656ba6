/*
 * Widens the clickable area of a check box to its whole rectangle.
 */
#include "panel/CheckBox.h"

bool TCheckBox::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}
