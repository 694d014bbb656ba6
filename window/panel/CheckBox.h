#pragma once
// A check box that toggles on a click anywhere in its rectangle, the room right of its
// caption included: the window's sizes give each box more width than its caption needs, and
// all of it is the box's.

#include <QCheckBox>

class TCheckBox : public QCheckBox {
    Q_OBJECT

public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override;
};
