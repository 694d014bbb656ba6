#include "dialogs/formAbout.h"

#include "appearance/WindowFont.h"
#include "desktop/AccessibleEvents.h"
#include "desktop/ScreenFit.h"
#include "dialogs/ErrorReport.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

TAboutForm* AboutForm = nullptr;

namespace {

const QString Description = QStringLiteral("Kelvo v^^u 문서변환기\n"
                                           "\n"
                                           "이 프로그램은 줄이 어지럽게 끊기고 공백과 빈줄이 뒤섞인 텍스트 문서를 "
                                           "팜(Palm)이나 셀빅(Cellvic) 같은 휴대용 전자책 단말기에서 읽기 좋게 "
                                           "다듬어 주는 문서변환기입니다.\n"
                                           "\n"
                                           "문서를 열고 아래쪽의 변환 옵션을 고른 뒤 변환 단추를 누르면 \"변환\" 탭에 "
                                           "결과가 나타납니다. 결과는 원본 문서가 있는 폴더에 \"[변환] \"으로 시작하는 "
                                           "이름으로 저장됩니다.\n"
                                           "\n"
                                           "아직 동작하지 않는 기능도 있습니다. \"연속된 공백,탭을 공백1개로 변환\"은 "
                                           "다음 판에서 쓸 수 있게 할 예정입니다.\n"
                                           "\n"
                                           "이 프로그램은 있는 그대로 제공되며, 이 프로그램을 써서 생긴 어떠한 손해에 "
                                           "대해서도 만든 이는 책임지지 않습니다. 소중한 문서는 변환하기 전에 따로 "
                                           "보관해 두십시오.\n"
                                           "\n"
                                           "2024년 5월\n"
                                           "\n"
                                           "Kelvo 프로젝트\n"
                                           "kelvo@example.org\n");

const QString ContactLine = QStringLiteral("Kelvo <kelvo@example.org>");

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, QPoint place)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->move(place);
    label->adjustSize();
    return label;
}

QPlainTextEdit* NewMemo(QWidget* parent)
{
    auto* memo = new QPlainTextEdit(Description, parent);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setAccessibleName(QStringLiteral("프로그램 설명"));
    memo->setGeometry(8, 24, 241, 209);
    // The focus stays on the button, so that assistive technology never hears of a focus
    // that the memo gives away at once.
    memo->setFocusPolicy(Qt::NoFocus);
    // Typing never reaches the memo, and neither does a drop.
    memo->setAcceptDrops(false);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Input methods stay on: Qt offers no switch to a named one per control.
    memo->setAttribute(Qt::WA_InputMethodEnabled, true);
    QPalette palette = memo->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Base, palette.brush(group, QPalette::Window));
    memo->setPalette(palette);
    return memo;
}

bool IsAltF4(const QKeyEvent& event)
{
    return event.key() == Qt::Key_F4 && event.modifiers() == Qt::AltModifier;
}

} // namespace

// Created in tab order: the button first, then the memo.
TAboutForm::TAboutForm(QWidget* owner)
    : QDialog(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    AboutForm = this;
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("이 프로그램은..."));
    setFont(WindowFont());
    setFixedSize(257, 304);

    Label1 = NewLabel(this, "Label1", QStringLiteral("Kelvo v^^u Ver " KELVO_VERSION), QPoint(8, 8));
    QFont bold = font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->adjustSize();
    Label2 = NewLabel(this, "Label2", ContactLine, QPoint(56, 248));

    Button1 = new QPushButton(QStringLiteral("확인"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(88, 272, 75, 25);
    Button1->setDefault(true);
    ConnectReported(Button1, &QPushButton::clicked, this, &TAboutForm::Button1Click);

    Memo1 = NewMemo(this);
    Memo1->viewport()->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == Memo1)
            RunReported([this] { Memo1Enter(); });
    });
    Button1->setFocus();
}

TAboutForm::~TAboutForm()
{
    AboutForm = nullptr;
}

void TAboutForm::Button1Click()
{
    close();
}

void TAboutForm::Memo1Enter()
{
    Button1->setFocus();
}

// Where the focus would go to the memo and come straight back, it stays on the button, which
// assistive technology is told has the focus, once.
void TAboutForm::KeepFocusOnButton()
{
    Button1->setFocus();
    QAccessibleEvent focus(Button1, QAccessible::Focus);
    SendAccessibleEvent(focus);
}

bool TAboutForm::focusNextPrevChild(bool)
{
    KeepFocusOnButton();
    return true;
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonPress)
        KeepFocusOnButton();
    return QDialog::eventFilter(watched, event);
}

// No button is the cancel button, so Escape does nothing. Alt+F4 closes the box like its
// close box, also where no window manager turns the key into a close request.
void TAboutForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    if (IsAltF4(*event)) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Placed here rather than by the toolkit, which centres across only and guesses the frame.
// The box takes the keyboard at once, also where no window manager hands it over.
void TAboutForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOverOwner();
    activateWindow();
}

// A window manager frames the box after it is mapped, and the toolkit learns the frame's
// size without an event of its own; the first paint comes after it.
bool TAboutForm::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Paint)
        CentreOnNewFrame();
    return handled;
}

void TAboutForm::CentreOverOwner()
{
    const QWidget* owner = parentWidget();
    const QRect ownerFrame = owner->frameGeometry();
    // Until the box is framed, its frame is taken to be like the owner's.
    const bool framed = frameGeometry().size() != size();
    QRect frame(QPoint(), framed ? frameGeometry().size() : size() + (ownerFrame.size() - owner->size()));
    frame.moveCenter(ownerFrame.center());
    FCentredFrameSize = frame.size();
    move(FittedInto(frame, frame.size(), owner->screen()->availableGeometry()).topLeft());
}

// A move of the box by the user keeps the frame's size and leaves the box where the user
// put it.
void TAboutForm::CentreOnNewFrame()
{
    if (isVisible() && frameGeometry().size() != FCentredFrameSize)
        CentreOverOwner();
}
