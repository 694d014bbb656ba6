#pragma once
// The step button of a count field: one square split by its rising diagonal, the
// upper-left half stepping up and the lower-right half stepping down. Holding it repeats
// the step of the half first pressed.

#include <QAbstractButton>

class TSpinButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int FirstRepeatDelay = 400; // ms
    static constexpr int RepeatInterval = 100;   // ms

    explicit TSpinButton(QWidget* parent = nullptr);

signals:
    // On the press and on every repeat: +1 for the upper-left half, -1 for the other.
    void StepPressed(int delta);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int DeltaAt(QPoint point) const;

    int FDelta = 1;
};
