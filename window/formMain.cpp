#include "formMain.h"

#include <QFrame>

TMainForm* MainForm = nullptr;

// Placeholder window: only the option panel's container, so the panel can be built on it.
TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(0, 241, 232, 224);
    CreateOptionPanel();
    CreateDocumentDialogs();
    FormCreate();
}
TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() { FDocumentPath.clear(); }
void TMainForm::CheckBox112Click() {}
void TMainForm::ToolButton6Click() { N7Click(); }
void TMainForm::ToolButton7Click() {}
void TMainForm::N2Click() { ToolButton4Click(); }
void TMainForm::N3Click() { ToolButton1Click(); }
void TMainForm::N9Click() { ToolButton2Click(); }
void TMainForm::C1Click() { ToolButton3Click(); }
void TMainForm::N6Click() {}
void TMainForm::N7Click() {}
