#pragma once
// A check box whose caption holds a count field: the field lies over the caption's run of
// spaces, and the run is drawn wide enough for the field, so that the caption reads around
// the number whatever the font. The caption text itself stays as it is.

#include "panel/CheckBox.h"

class TCountCheckBox : public TCheckBox {
    Q_OBJECT

public:
    static constexpr int Gap = 3; // pixels between the field and the caption on each side

    TCountCheckBox(const QString& caption, QWidget* parent);

    // Moves field, a sibling created after the box, over the run of spaces and widens the
    // run as drawn to hold the field's width and a gap on each side; the box grows where
    // its caption as drawn would not fit any more.
    void PlaceField(QWidget& field);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The caption as drawn: the run of spaces has FShownRunLength spaces.
    QString ShownCaption() const;
    QStyleOptionButton ShownOption() const;

    qsizetype FRunStart;
    qsizetype FRunLength;
    qsizetype FShownRunLength;
};
