#pragma once
// A whole-number count field from 0 to 100: free text that only digits and signs can be
// typed into, read as the number it holds, with a diagonal step button at its right end.

#include <QLineEdit>

class TSpinButton;

class TSpinEdit : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int MinValue = 0;
    static constexpr int MaxValue = 100;

    explicit TSpinEdit(QWidget* parent = nullptr);

    // The number written in the text brought into MinValue..MaxValue; 0 when the text holds
    // none. Leaves the text as it is.
    double Value() const;
    // The number as the text shows it, within the 32-bit range but not brought into
    // MinValue..MaxValue; 0 when the text holds none.
    int ShownNumber() const;
    // Writes value, brought into MinValue..MaxValue, as decimal text.
    void SetValue(int value);
    // Steps from the number in the text (0 when none) and writes the result back.
    void Step(int delta);

    // The narrowest width that shows the widest count whole beside the step button.
    int FittingWidth() const;

    TSpinButton* Button() const { return FButton; }

signals:
    // A typed character was refused; connected to the system beep.
    void KeyRefused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void TextChanged();
    int FrameWidth() const;
    int ButtonSide() const;

    TSpinButton* FButton;
    int FReportedNumber = 0;
};
