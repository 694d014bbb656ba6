#pragma once
// The main window: tool bar, menu, the two document views, the option panel and the
// document commands. Its implementation is split by concern:
//   formMain.cpp           window, menu, tool bar, views, forwarding handlers
//   formMainOptions.cpp    the option panel (Panel2), ReadOptions, ResetOptions
//   formMainDocuments.cpp  New, Open, Convert, Save and the file dialogs

#include "ConvertText.h"

#include <QMainWindow>
#include <QString>

class QAction;
class QCheckBox;
class QFrame;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class TDocumentView;
class TNotice;
class TSpinEdit;
class TOpenDialog;
class TSaveDialog;

// The window's caption at start and after New.
inline const QString InitialCaption = QStringLiteral("Kelvo v^^u");

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);

    // ---- window (formMain.cpp)
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton4 = nullptr; // New
    QToolButton* ToolButton1 = nullptr; // Open
    QToolButton* ToolButton3 = nullptr; // Convert
    QToolButton* ToolButton2 = nullptr; // Save
    QWidget* ToolButton5 = nullptr;     // separator
    QToolButton* ToolButton6 = nullptr; // About
    QToolButton* ToolButton7 = nullptr; // Exit
    QStatusBar* StatusBar1 = nullptr;
    QFrame* Panel2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    TDocumentView* RxRichEdit1 = nullptr; // source view
    QWidget* TabSheet2 = nullptr;
    TDocumentView* RxRichEdit2 = nullptr; // converted view
    QCheckBox* CheckBox112 = nullptr;     // word wrap
    QMenuBar* MainMenu1 = nullptr;
    QMenu* N1 = nullptr; // 파일(&F)
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N9 = nullptr;
    QAction* N4 = nullptr;
    QAction* C1 = nullptr;
    QAction* N5 = nullptr;
    QAction* N6 = nullptr;
    QMenu* H1 = nullptr; // 도움말(&H)
    QAction* N7 = nullptr;

    // ---- option panel (formMainOptions.cpp), children of Panel2
    QCheckBox* CheckBox2 = nullptr;
    TSpinEdit* RxSpinEdit1 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    TSpinEdit* RxSpinEdit2 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QCheckBox* CheckBox8 = nullptr;
    QCheckBox* CheckBox9 = nullptr;
    QCheckBox* CheckBox10 = nullptr;
    QCheckBox* CheckBox11 = nullptr;
    QCheckBox* CheckBox12 = nullptr;
    QCheckBox* CheckBox13 = nullptr;
    QCheckBox* CheckBox14 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    // ---- document commands (formMainDocuments.cpp)
    // The file dialogs, built at their first use: building them is a good part of the start-up.
    TOpenDialog& OpenDialog1();
    TSaveDialog& SaveDialog1();

    // The path of the document last chosen in Open; empty at start and after New.
    const QString& DocumentPath() const { return FDocumentPath; }

    // Handlers. Called directly they may throw; the connections made by the window
    // route every failure to the default report.
    void FormCreate();
    void CheckBox112Click();
    void ToolButton4Click(); // New
    void ToolButton1Click(); // Open
    // Open's steps after its dialog, for the chosen path; a dropped file takes them too.
    void OpenDocument(const QString& path);
    void ToolButton3Click(); // Convert
    void ToolButton2Click(); // Save
    void ToolButton6Click(); // runs N7Click
    void ToolButton7Click(); // Exit
    void N2Click();
    void N3Click();
    void N9Click();
    void C1Click();
    void N6Click(); // Exit
    void N7Click(); // About

    void CheckBox2Click();
    void CheckBox4Click();
    void CheckBox9Click();
    void CheckBox14Click();

    kelvo::TConvertOptions ReadOptions() const;
    void ResetOptions();

private:
    void CreateOptionPanel(); // formMainOptions.cpp: fills Panel2
    void AddFocusKeys();
    // Tells assistive technology of the converted text.
    void AnnounceConversion();
    // Save is offered only for a result converted from the document now open.
    void EnableConvert(bool enabled);
    void EnableSave(bool enabled);

    TOpenDialog* FOpenDialog = nullptr;
    TSaveDialog* FSaveDialog = nullptr;
    TNotice* FConvertedNotice = nullptr;
    QString FDocumentPath;
};

extern TMainForm* MainForm;
