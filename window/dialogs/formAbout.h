#pragma once
// The About box: name and version, a description of the program, the contact line and a
// button that closes it. Each About command creates one, shows it modally and frees it.

#include <QDialog>

class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* owner);
    ~TAboutForm() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    void Button1Click(); // closes the box
    void Memo1Enter();   // gives the focus to Button1, so the memo never keeps it

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void KeepFocusOnButton();
    // Puts the box's frame centre on the owner's frame centre, kept on the owner's screen.
    void CentreOverOwner();
    // Centres again once the window system has put a frame of another size around the box
    // than the one it was centred with.
    void CentreOnNewFrame();

    QSize FCentredFrameSize;
};

// The box from its creation until it is freed; nullptr at any other time.
extern TAboutForm* AboutForm;
