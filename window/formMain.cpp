#include "formMain.h"

#include "appearance/ImageList.h"
#include "appearance/ReadablePalette.h"
#include "appearance/WindowFont.h"
#include "desktop/FileDrops.h"
#include "desktop/Notice.h"
#include "desktop/ScreenFit.h"
#include "dialogs/ErrorReport.h"
#include "dialogs/formAbout.h"
#include "panel/CheckBox.h"
#include "view/DocumentView.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TMainForm* MainForm = nullptr;

namespace {

// The outer top-left corner on the screen at start.
constexpr QPoint StartPlace(417, 183);
// Places and sizes within the client area, which is the area below the menu bar.
constexpr QSize ClientSize(232, 484);
constexpr int ToolBarHeight = 29;
constexpr int PanelHeight = 224;
constexpr int StatusBarHeight = 19;
constexpr QRect WordWrapPlace(111, 31, 86, 17);
constexpr int ToolButtonTop = 2;
constexpr int ToolButtonSize = 23;
constexpr QRect SeparatorPlace(92, 2, 8, 23);
constexpr QSize ToolImageSize(16, 16);

// A tool bar with an etched edge line along its top.
class TEdgedToolBar : public QToolBar {
public:
    using QToolBar::QToolBar;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QToolBar::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, 0, width(), 0);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, 1, width(), 1);
    }
};

struct TToolButtonEntry {
    QToolButton* TMainForm::*button;
    const char* name;
    int left;
    TToolImage image;
    const char* hint;    // nullptr: no tool tip
    const char* command; // the name assistive technology reads out
    bool enabled;
    void (TMainForm::*handler)();
};

// The buttons left and right of the separator.
const TToolButtonEntry DocumentButtons[] = {
    {&TMainForm::ToolButton4, "ToolButton4", 0, TToolImage::New, "새 작업", "새 작업", true,
        &TMainForm::ToolButton4Click},
    {&TMainForm::ToolButton1, "ToolButton1", 23, TToolImage::Open, "열기", "열기", true, &TMainForm::ToolButton1Click},
    {&TMainForm::ToolButton3, "ToolButton3", 46, TToolImage::Convert, "변환", "변환", false,
        &TMainForm::ToolButton3Click},
    {&TMainForm::ToolButton2, "ToolButton2", 69, TToolImage::Save, "저장", "저장", false, &TMainForm::ToolButton2Click},
};
const TToolButtonEntry ProgramButtons[] = {
    {&TMainForm::ToolButton6, "ToolButton6", 100, TToolImage::About, nullptr, "도움말", true,
        &TMainForm::ToolButton6Click},
    {&TMainForm::ToolButton7, "ToolButton7", 123, TToolImage::Exit, nullptr, "종료", true,
        &TMainForm::ToolButton7Click},
};

struct TMenuItemEntry {
    QAction* TMainForm::*item;
    const char* name;
    const char* caption; // nullptr: a separator
    QKeyCombination shortcut;
    bool enabled;
    void (TMainForm::*handler)();
};

const TMenuItemEntry FileMenuItems[] = {
    {&TMainForm::N2, "N2", "새 작업", Qt::CTRL | Qt::Key_N, true, &TMainForm::N2Click},
    {&TMainForm::N3, "N3", "문서 열기", Qt::CTRL | Qt::Key_O, true, &TMainForm::N3Click},
    {&TMainForm::N9, "N9", "문서 저장", Qt::CTRL | Qt::Key_S, false, &TMainForm::N9Click},
    {&TMainForm::N4, "N4", nullptr, {}, true, nullptr},
    {&TMainForm::C1, "C1", "변환", Qt::CTRL | Qt::Key_R, false, &TMainForm::C1Click},
    {&TMainForm::N5, "N5", nullptr, {}, true, nullptr},
    {&TMainForm::N6, "N6", "종료", Qt::ALT | Qt::Key_F4, true, &TMainForm::N6Click},
};

const TMenuItemEntry HelpMenuItems[] = {
    {&TMainForm::N7, "N7", "문서변환기는..", Qt::Key_F1, true, &TMainForm::N7Click},
};

template <class T>
T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

void AddToolButton(TMainForm& form, const TToolButtonEntry& entry)
{
    QToolButton* button = Named(new QToolButton(form.ToolBar1), entry.name);
    button->setGeometry(entry.left, ToolButtonTop, ToolButtonSize, ToolButtonSize);
    button->setIcon(ToolImage(entry.image));
    button->setIconSize(ToolImageSize);
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::NoFocus);
    if (entry.hint)
        button->setToolTip(QString::fromUtf8(entry.hint));
    button->setAccessibleName(QString::fromUtf8(entry.command));
    button->setEnabled(entry.enabled);
    ConnectReported(button, &QToolButton::clicked, &form, entry.handler);
    form.*entry.button = button;
}

void CreateToolBar(TMainForm& form, QWidget& clientArea)
{
    form.ToolBar1 = Named<QToolBar>(new TEdgedToolBar(&clientArea), "ToolBar1");
    // A button on a tool bar draws its image at the tool bar's size, not its own. Set first:
    // a new size lays the tool bar out afresh, its height included.
    form.ToolBar1->setIconSize(ToolImageSize);
    form.ToolBar1->setFixedHeight(ToolBarHeight);
    form.ToolBar1->setAccessibleName(QStringLiteral("도구 모음"));
    form.ToolBar1->setMovable(false);
    form.ToolBar1->setFloatable(false);
    // The buttons keep their fixed places, so they are children placed by hand rather
    // than items of the tool bar's own layout.
    for (const TToolButtonEntry& entry : DocumentButtons)
        AddToolButton(form, entry);
    auto* separator = Named(new QFrame(form.ToolBar1), "ToolButton5");
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(SeparatorPlace);
    form.ToolButton5 = separator;
    for (const TToolButtonEntry& entry : ProgramButtons)
        AddToolButton(form, entry);
}

template <std::size_t N>
QMenu* AddMenu(TMainForm& form, const char* name, const char* caption, const TMenuItemEntry (&items)[N])
{
    QMenu* menu = Named(form.MainMenu1->addMenu(QString::fromUtf8(caption)), name);
    for (const TMenuItemEntry& entry : items) {
        QAction* item = entry.caption ? menu->addAction(QString::fromUtf8(entry.caption)) : menu->addSeparator();
        Named(item, entry.name);
        item->setEnabled(entry.enabled);
        if (entry.handler) {
            item->setShortcut(QKeySequence(entry.shortcut));
            ConnectReported(item, &QAction::triggered, &form, entry.handler);
        }
        form.*entry.item = item;
    }
    return menu;
}

void CreateMenu(TMainForm& form)
{
    form.MainMenu1 = Named(new QMenuBar(&form), "MainMenu1");
    form.setMenuBar(form.MainMenu1);
    form.N1 = AddMenu(form, "N1", "파일(&F)", FileMenuItems);
    form.H1 = AddMenu(form, "H1", "도움말(&H)", HelpMenuItems);
}

TDocumentView* AddPage(
    QTabWidget& pages, QWidget*& sheet, const char* sheetName, const char* caption, const char* viewName)
{
    sheet = Named(new QWidget(&pages), sheetName);
    auto* view = Named(new TDocumentView(sheet), viewName);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    pages.addTab(sheet, QString::fromUtf8(caption));
    return view;
}

void CreatePages(TMainForm& form, QWidget& clientArea)
{
    form.PageControl1 = Named(new QTabWidget(&clientArea), "PageControl1");
    form.PageControl1->setTabPosition(QTabWidget::North);
    form.PageControl1->setAccessibleName(QStringLiteral("문서"));
    // Only the page control grows and shrinks with the window; it must not hold the window
    // larger than its start size.
    form.PageControl1->setMinimumSize(1, 1);
    form.RxRichEdit1 = AddPage(*form.PageControl1, form.TabSheet1, "TabSheet1", "원본", "RxRichEdit1");
    form.RxRichEdit2 = AddPage(*form.PageControl1, form.TabSheet2, "TabSheet2", "변환", "RxRichEdit2");
}

// Top to bottom: tool bar, page control, option panel, status bar.
void LayOut(TMainForm& form, QWidget& clientArea)
{
    auto* layout = new QVBoxLayout(&clientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(form.ToolBar1);
    layout->addWidget(form.PageControl1, 1);
    layout->addWidget(form.Panel2);
    layout->addWidget(form.StatusBar1);
}

} // namespace

// Components are created in the order that fixes their stacking and the focus chain:
// tool bar, status bar, option panel, page control with the views, word-wrap toggle.
TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setFont(WindowFont());
    setPalette(WithReadableDisabledText(palette()));
    setWindowIcon(ApplicationIcon());
    setWindowTitle(InitialCaption);
    CreateMenu(*this);

    auto* clientArea = Named(new QWidget(this), "ClientArea");
    clientArea->setMinimumSize(ClientSize);
    setCentralWidget(clientArea);

    CreateToolBar(*this, *clientArea);

    StatusBar1 = Named(new QStatusBar(clientArea), "StatusBar1");
    StatusBar1->setFixedHeight(StatusBarHeight);
    StatusBar1->setSizeGripEnabled(true);
    StatusBar1->setAccessibleName(QStringLiteral("상태 표시줄"));

    Panel2 = Named(new QFrame(clientArea), "Panel2");
    Panel2->setFrameShape(QFrame::NoFrame);
    Panel2->setFixedHeight(PanelHeight);
    Panel2->setAccessibleName(QStringLiteral("변환 옵션"));
    CreateOptionPanel();

    CreatePages(*this, *clientArea);

    CheckBox112 = Named<QCheckBox>(new TCheckBox(QStringLiteral("워드랩 모드"), clientArea), "CheckBox112");
    CheckBox112->setGeometry(WordWrapPlace);
    ConnectReported(CheckBox112, &QCheckBox::toggled, this, &TMainForm::CheckBox112Click);

    LayOut(*this, *clientArea);
    AddFocusKeys();
    FConvertedNotice = new TNotice(this);
    new TFileDrops(*this, [this](const QString& path) { OpenDocument(path); });

    resize(minimumSizeHint());
    move(StartPlace);
    KeepStartOnScreen(*this);
    FormCreate();
}

// A view keeps Tab for itself, so F6 and Shift+F6 are the keyboard's way out of it: they move
// the focus on and back through the window's controls as Tab would elsewhere.
void TMainForm::AddFocusKeys()
{
    for (const bool forward : {true, false}) {
        auto* keys = new QAction(this);
        keys->setShortcut(forward ? QKeySequence(Qt::Key_F6) : QKeySequence(Qt::SHIFT | Qt::Key_F6));
        connect(keys, &QAction::triggered, this, [this, forward] { focusNextPrevChild(forward); });
        addAction(keys);
    }
}

void TMainForm::FormCreate()
{
    PageControl1->setCurrentIndex(0);
    FDocumentPath.clear();
}

void TMainForm::CheckBox112Click()
{
    RxRichEdit1->SetWordWrap(CheckBox112->isChecked());
    RxRichEdit2->SetWordWrap(CheckBox112->isChecked());
}

void TMainForm::ToolButton6Click()
{
    N7Click();
}
void TMainForm::ToolButton7Click()
{
    QCoreApplication::exit(0);
}
void TMainForm::N2Click()
{
    ToolButton4Click();
}
void TMainForm::N3Click()
{
    ToolButton1Click();
}
void TMainForm::N9Click()
{
    ToolButton2Click();
}
void TMainForm::C1Click()
{
    ToolButton3Click();
}
void TMainForm::N6Click()
{
    QCoreApplication::exit(0);
}

void TMainForm::N7Click()
{
    TAboutForm box(this);
    box.exec();
    // The main window takes the keyboard back, also where no window manager hands it back.
    activateWindow();
}
